#pragma once
// STAND-IN for the main menu's scene services until the main menu is built. The hidden-object
// scene asks the live main menu to unload its pictures, show the loading chapter, name the
// current location, count and unlock progress and close the scene; with no main menu alive each
// call does nothing, there is no current location and no count reaches a threshold.
#include <cstdint>

#include "engine/core/text/TavWString.h"

class StandinSceneMenu {
public:
  static void unloadMenuResources() {}
  static void showLoadingChapter() {}
  static TavWString getCurrentLocation() { return TavWString(); }
  static void markOtherLocationsRevisit() {}
  static int32_t getLocationItemsFound(const TavWString& location) {
    (void)location;
    return 0;
  }
  static bool isUnlockThreshold(int32_t count) {
    (void)count;
    return false;
  }
  static void resetAutoPlayAdvance() {}
  static void finishScene() {}
};
