#pragma once
// What the location book and the story board ask of the main menu: the game flow's current
// chapter, the playlist and the progress texts, the loading display and the page flips. The
// main menu answers through a BookMenuHost installed at start-up; while none is installed every
// question answers "nothing": no chapter, no playlist, no story board.
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "game/frontend/GameFlow.h"

class BookMenuHost {
public:
  virtual ~BookMenuHost() {}
  // The current chapter (null after the last one) and the number of chapters.
  virtual const GameFlow::Chapter* currentChapter() = 0;
  virtual uint32_t chapterCount() = 0;
  virtual int32_t chapterPoints(const GameFlow::Chapter* chapter) = 0;
  virtual TavWString locationProgressText(const TavWString& locationId) = 0;
  virtual bool hasSceneSetup(const TavWString& sceneId) = 0;
  virtual void prepareScene(const TavWString& sceneId) = 0;
  virtual GameFlow::StoryBoard* findStoryBoard(const TavWString& id) = 0;
  virtual bool hasPendingAutoPlay() = 0;
  // Launches the next playlist entry (pushNow false: by name, in the next update).
  virtual bool playNext(bool pushNow) = 0;
  virtual void returnToMainMenu() = 0;
  // True when the menu had to load its resources again.
  virtual bool reloadMenuResources() = 0;
  virtual void showLoadingChapter() = 0;
  virtual void hideLoadingChapter() = 0;
  virtual void playPageTurnSound() = 0;
  virtual void playBackwardFlipMovie() = 0;
  virtual void playForwardFlipMovie() = 0;
  virtual void switchPage() = 0;
  // The story boards of the game flow, in file order (none by default).
  virtual void listStoryBoards(TavArray<GameFlow::StoryBoard*>& out) { out.clear(); }
};

// The host is not owned; null removes it.
void setBookMenuHost(BookMenuHost* host);
BookMenuHost* getBookMenuHost();

namespace bookmenu {

// The current chapter's id; false when there is none (after the last chapter, or no menu).
bool currentChapter(TavWString& id);
uint32_t chapterCount();
// The points of the current chapter's scenes (0 without a chapter).
int32_t currentChapterPoints();
TavWString locationProgressText(const TavWString& locationId);
bool hasSceneSetup(const TavWString& sceneId);
void prepareScene(const TavWString& sceneId);
GameFlow::StoryBoard* findStoryBoard(const TavWString& id);
// Every story board of the game flow, in file order (none without a host).
void storyBoards(TavArray<GameFlow::StoryBoard*>& out);
bool hasPendingAutoPlay();
// Launches the next playlist entry by name (no immediate push); false when there was none.
bool playNextLater();
void returnToMainMenu();
bool reloadMenuResources();
void showLoadingChapter();
void hideLoadingChapter();
void playPageTurnSound();
// "back": the backward flip movie, "forward": the forward one, anything else the menu's page
// switch.
void flipMenuPage(const TavWString& how);

}  // namespace bookmenu
