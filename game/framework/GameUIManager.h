#pragma once
// The UI manager of every game screen: a UIManager whose screen, not the manager, decides which
// layers are active and shown (several at once), so
//   - input goes to every loaded layer: one input queues one event per loaded layer, each
//     targeted at its layer ("buttonPress", "buttonRelease", "buttonCodePress" for a key repeat
//     or typed character, "stylusDown", "stylusDrag", and "stylusUp" for the left button only);
//   - an event targeted at a layer reaches it while it is loaded and active; one targeted at an
//     actor id reaches that id's actor in every loaded layer; every listener hears every event;
//   - the manager never changes the active layers ("setLayer" and the initial layer do nothing);
//   - delivery is held while a screen change is pending or the current screen runs a buffered
//     effect, and resumes on the fourth update after that; what arrived meanwhile is then
//     delivered in order. The hold is shared by every game screen and starts at 1, so right
//     after start-up the first delivery waits one update.
// Its class ID and class name are UIManager's.
#include <cstdint>

#include "engine/ui/UIManager.h"

class GameUIManager : public UIManager {
public:
  GameUIManager() {}
  ~GameUIManager() override {}

  UIObject* findUIObject(const TavWString& id) override;
  void setActiveLayer(const TavWString& id) override;
  void attachActiveLayers() override {}
  void detachActiveLayers() override {}
  void suspendActiveLayers() override {}
  void resumeActiveLayers() override {}
  void processCommandEvents() override;
  void onInputEvent(PCInputEvent event) override;

  // The hold shared by every game screen: updates left before delivery resumes.
  static int32_t getDeliveryHold();
  static void setDeliveryHold(int32_t hold);
  static constexpr int32_t kHoldAfterChange = 3;

protected:
  void deliverItem(UICommandEvent& item) override;
  const TavWString* inputEventName(const PCInputEvent& event) const override;
};
