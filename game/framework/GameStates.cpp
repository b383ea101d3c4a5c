// The sixteen game screen classes in the class factory, each under its screen's class name.
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/MainGame.h"
#include "game/frontend/BookLayout.h"
#include "game/frontend/Credits.h"
#include "game/frontend/GameCompleteAnim.h"
#include "game/frontend/IntroScreen.h"
#include "game/frontend/Journal.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ResultScreen.h"
#include "game/frontend/SceneMenu.h"
#include "game/frontend/ShowScreen.h"
#include "game/frontend/StoryBoard.h"
#include "game/frontend/StoryBook.h"
#include "game/minigames/DifferenceGame.h"
#include "game/minigames/MemoryGame.h"
#include "game/minigames/PuzzleGame.h"
#include "game/minigames/ThoughtLiberationGame.h"
#include "game/minigames/WordSearchGame.h"

namespace {

// Registers the screen class under its class name; the name, for the removal.
template <class Screen>
const char* registerScreen(const char* className) {
  // The pointer to the new factory is not kept here. unregisterGameStates removes the class by
  // hashing the name again, so both places must hash the same text.
  new ClassFactoryInstance<Screen>(hashString(className));
  // The pointer itself goes into g_screens, not a copy of the text, so className must outlive the
  // table; the string literals passed below do.
  return className;
}

// The class names in registration order (filled by registerGameStates).
const char* g_screens[16] = {};

}  // namespace

// Fills the table that gameStateName and unregisterGameStates read; until it has run,
// gameStateName returns null for each index.
void registerGameStates() {
  // A braced list is evaluated left to right, so the factories are created in the order written,
  // and that order gives the indices: "MainMenu" is 0, "WordSearchGame" is 15.
  const char* const screens[] = {
      registerScreen<MainMenu>("MainMenu"),
      registerScreen<SceneMenu>("SceneMenu"),
      registerScreen<StoryBook>("StoryBook"),
      registerScreen<Journal>("Journal"),
      registerScreen<Credits>("Credits"),
      registerScreen<IntroScreen>("IntroScreen"),
      registerScreen<ShowScreen>("ShowScreen"),
      registerScreen<ResultScreen>("ResultScreen"),
      registerScreen<StoryBoard>("StoryBoard"),
      registerScreen<GameCompleteAnim>("GameCompleteAnim"),
      registerScreen<MainGame>("MainGame"),
      registerScreen<PuzzleGame>("PuzzleGame"),
      registerScreen<DifferenceGame>("DifferenceGame"),
      registerScreen<MemoryGame>("MemoryGame"),
      registerScreen<ThoughtLiberationGame>("ThoughtLiberationGame"),
      registerScreen<WordSearchGame>("WordSearchGame"),
  };
  // Compares the two element counts, so adding a screen here stops the build until g_screens grows
  // too, and the copy loop cannot write past its end.
  static_assert(sizeof(screens) / sizeof(screens[0]) == sizeof(g_screens) / sizeof(g_screens[0]),
                "every game screen is listed once");
  for (size_t i = 0; i < sizeof(screens) / sizeof(screens[0]); ++i) g_screens[i] = screens[i];
  IntroScreen::setStoryBookPrelayout(&StoryBook::prelayoutStoryBook);
}

// An index of 16 or more gives null, as does a valid index after unregisterGameStates has cleared
// the entries.
const char* gameStateName(size_t index) {
  return index < sizeof(g_screens) / sizeof(g_screens[0]) ? g_screens[index] : nullptr;
}

void unregisterGameStates() {
  IntroScreen::setStoryBookPrelayout(nullptr);
  booklayout::releaseCache();
  // Taken by reference so that the null below is written into the table itself; a second call then
  // finds only null entries and unregisters nothing.
  for (const char*& className : g_screens) {
    if (className) unregisterClassFactory(hashString(className));
    className = nullptr;
  }
}
