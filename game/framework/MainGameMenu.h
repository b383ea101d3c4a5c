#pragma once
// The hidden-object scene's calls on the live main menu (MainMenu::getInstance): unloading the
// menu's pictures, the loading chapter, the current location, the progress counts and the end
// of the scene visit. Without a live menu (a scene launched on its own) each call does nothing,
// there is no current location and no count reaches a threshold.
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "game/frontend/MainMenu.h"

namespace MainGameMenu {

inline void unloadMenuResources() {
  if (MainMenu* menu = MainMenu::getInstance()) menu->unloadMenuResources();
}
inline void showLoadingChapter() {
  if (MainMenu* menu = MainMenu::getInstance()) menu->showLoadingChapter();
}
// The id of the current location, empty without one.
inline TavWString getCurrentLocationId() {
  MainMenu* menu = MainMenu::getInstance();
  const MainMenu::ChapterLocation* location = menu ? menu->getCurrentLocation() : nullptr;
  return location ? location->id : TavWString();
}
inline void markOtherLocationsRevisit() {
  if (MainMenu* menu = MainMenu::getInstance()) menu->markOtherLocationsRevisit();
}
inline int32_t getCurrentLocationItemsFound() {
  MainMenu* menu = MainMenu::getInstance();
  return menu ? menu->getLocationItemsFound(menu->getCurrentLocation()) : 0;
}
inline bool isUnlockThreshold(int32_t count) {
  MainMenu* menu = MainMenu::getInstance();
  return menu && menu->isUnlockThreshold(count);
}
inline void finishScene() {
  if (MainMenu* menu = MainMenu::getInstance()) {
    menu->resetAutoPlayAdvance();
    menu->finishScene();
  }
}

}  // namespace MainGameMenu
