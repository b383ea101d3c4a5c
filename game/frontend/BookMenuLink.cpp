#include "game/frontend/BookMenuLink.h"

namespace {

BookMenuHost* g_pHost = nullptr;

}  // namespace

void setBookMenuHost(BookMenuHost* host) { g_pHost = host; }
BookMenuHost* getBookMenuHost() { return g_pHost; }

namespace bookmenu {

bool currentChapter(TavWString& id) {
  const GameFlow::Chapter* chapter = g_pHost ? g_pHost->currentChapter() : nullptr;
  if (!chapter) return false;
  id = chapter->id;
  return true;
}

uint32_t chapterCount() { return g_pHost ? g_pHost->chapterCount() : 0; }

int32_t currentChapterPoints() {
  const GameFlow::Chapter* chapter = g_pHost ? g_pHost->currentChapter() : nullptr;
  return chapter ? g_pHost->chapterPoints(chapter) : 0;
}

TavWString locationProgressText(const TavWString& locationId) {
  return g_pHost ? g_pHost->locationProgressText(locationId) : TavWString();
}

bool hasSceneSetup(const TavWString& sceneId) { return g_pHost && g_pHost->hasSceneSetup(sceneId); }

void prepareScene(const TavWString& sceneId) {
  if (g_pHost) g_pHost->prepareScene(sceneId);
}

GameFlow::StoryBoard* findStoryBoard(const TavWString& id) { return g_pHost ? g_pHost->findStoryBoard(id) : nullptr; }

bool hasPendingAutoPlay() { return g_pHost && g_pHost->hasPendingAutoPlay(); }

bool playNextLater() { return g_pHost && g_pHost->playNext(false); }

void returnToMainMenu() {
  if (g_pHost) g_pHost->returnToMainMenu();
}

bool reloadMenuResources() { return g_pHost && g_pHost->reloadMenuResources(); }

void showLoadingChapter() {
  if (g_pHost) g_pHost->showLoadingChapter();
}

void hideLoadingChapter() {
  if (g_pHost) g_pHost->hideLoadingChapter();
}

void playPageTurnSound() {
  if (g_pHost) g_pHost->playPageTurnSound();
}

void flipMenuPage(const TavWString& how) {
  if (!g_pHost) return;
  if (how == "back") {
    g_pHost->playBackwardFlipMovie();
  } else if (how == "forward") {
    g_pHost->playForwardFlipMovie();
  } else {
    g_pHost->switchPage();
  }
}

}  // namespace bookmenu
