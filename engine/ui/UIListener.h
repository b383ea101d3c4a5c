#pragma once
// The interface through which a screen hears its UI: every event and command the UIManager
// delivers reaches each registered listener.
#include "engine/ui/UICommand.h"

class UIManager;

class UIListener {
public:
  UIListener() {}
  virtual ~UIListener() {}
  virtual void onUIEvent(UIEvent* event) { (void)event; }
  virtual void onUICommand(UICommand* command) { (void)command; }

  // Queued in the manager's listener list; effective from the start of its next update.
  void registerWith(UIManager* manager);
  void unregisterFrom(UIManager* manager);
};
