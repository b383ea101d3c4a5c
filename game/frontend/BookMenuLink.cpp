/*
 * Lets the book code call the main menu through one installed host. Each function in bookmenu
 * looks the host up anew and passes the call on; with no host installed, queries answer false,
 * zero, null or empty text and commands do nothing. setBookMenuHost therefore decides whether
 * these calls have an effect.
 */
#include "game/frontend/BookMenuLink.h"

namespace {

BookMenuHost* g_pHostSlot = nullptr;

// The installed host (the main menu's), or null.
BookMenuHost* host() { return g_pHostSlot; }

}  // namespace

// Only the pointer is stored, so a host must be replaced or set to null here before it is
// destroyed.
void setBookMenuHost(BookMenuHost* host) { g_pHostSlot = host; }
BookMenuHost* getBookMenuHost() { return g_pHostSlot; }

namespace bookmenu {

// On false, id keeps the value the caller gave it.
bool currentChapter(TavWString& id) {
  const GameFlow::Chapter* chapter = host() ? host()->currentChapter() : nullptr;
  if (!chapter) return false;
  id = chapter->id;
  return true;
}

uint32_t chapterCount() { return host() ? host()->chapterCount() : 0; }

int32_t currentChapterPoints() {
  const GameFlow::Chapter* chapter = host() ? host()->currentChapter() : nullptr;
  // A chapter can only have come from a host, so this second lookup needs no null test.
  return chapter ? host()->chapterPoints(chapter) : 0;
}

TavWString locationProgressText(const TavWString& locationId) {
  return host() ? host()->locationProgressText(locationId) : TavWString();
}

bool hasSceneSetup(const TavWString& sceneId) { return host() && host()->hasSceneSetup(sceneId); }

void prepareScene(const TavWString& sceneId) {
  if (host()) host()->prepareScene(sceneId);
}

GameFlow::StoryBoard* findStoryBoard(const TavWString& id) { return host() ? host()->findStoryBoard(id) : nullptr; }

void storyBoards(TavArray<GameFlow::StoryBoard*>& out) {
  // Cleared first, so that without a host the caller gets an empty list and not its old entries.
  out.clear();
  if (BookMenuHost* menu = host()) menu->listStoryBoards(out);
}

bool hasPendingAutoPlay() { return host() && host()->hasPendingAutoPlay(); }

bool playNextLater() { return host() && host()->playNext(false); }

void returnToMainMenu() {
  if (host()) host()->returnToMainMenu();
}

bool reloadMenuResources() { return host() && host()->reloadMenuResources(); }

void showLoadingChapter() {
  if (host()) host()->showLoadingChapter();
}

void hideLoadingChapter() {
  if (host()) host()->hideLoadingChapter();
}

void playPageTurnSound() {
  if (host()) host()->playPageTurnSound();
}

void flipMenuPage(const TavWString& how) {
  if (!host()) return;
  if (how == "back") {
    host()->playBackwardFlipMovie();
  } else if (how == "forward") {
    host()->playForwardFlipMovie();
  } else {
    // Any other text, an empty one included, switches the page without a flip movie.
    host()->switchPage();
  }
}

}  // namespace bookmenu
