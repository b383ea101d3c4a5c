#pragma once
// What the location book and the story board ask of the main menu: the game flow's current
// chapter, the playlist and the progress texts, the loading display and the page flips. Every
// call answers "nothing" while no main menu exists (a screen pushed on its own, in a test).
#include <cstdint>

#include "engine/core/text/TavWString.h"

class GameState;

namespace bookmenu {

// The current chapter's id; false when there is none (after the last chapter).
bool currentChapter(TavWString& id);
uint32_t chapterCount();
// The points of the current chapter's scenes (0 without a chapter).
int32_t currentChapterPoints();
TavWString locationProgressText(const TavWString& locationId);
bool hasSceneSetup(const TavWString& sceneId);
void prepareScene(const TavWString& sceneId);
bool hasPendingAutoPlay();
// Launches the next playlist entry by name (no immediate push); false when there was none.
bool playNextLater();
void returnToMainMenu();
// True when the menu had to load its resources again (the page textures need reloading).
bool reloadMenuResources();
void showLoadingChapter();
void hideLoadingChapter();
void playPageTurnSound();
// "back", "forward" or anything else (the menu's page switch).
void flipMenuPage(const TavWString& how);

}  // namespace bookmenu
