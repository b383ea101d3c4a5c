#pragma once
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"

// LEAST FORM of the screen-flow manager: only what the pane connections call. A "goToScreen()"
// connection asks for the next screen through goToScreen, and the request is kept here
// (getRequestedScreen) for the screen flow to act on; the screen-flow manager proper (its flow
// description, the screens it creates and its per-frame switch) completes this class.
//
// Lives on heap 2 (UI). Connections reach it only when it exists (peekInstance): they never
// create it.
class UIScreenManager : public TavSingleton<UIScreenManager, kHeapUI> {
public:
  UIScreenManager() {}
  ~UIScreenManager() {}

  // Requests the screen named name; a later request replaces an earlier one not yet acted on.
  void goToScreen(TavWString name);
  bool hasRequest() const { return m_bRequested; }
  const TavWString& getRequestedScreen() const { return m_requested; }
  // Forgets the request (the screen flow acted on it).
  void clearRequest();

private:
  TavWString m_requested;
  bool m_bRequested = false;
};
