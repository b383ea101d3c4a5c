#pragma once
// The rules of the location book that do not need its UI: which actors are the book's frame,
// the heading of the left page, which locations are available, the order of the location
// buttons, the page set of the left page, what "startMainGame" launches, and how the highlight
// and the selector glide. The story book shares the frame test and the back handler.
#include <cstdint>
#include <functional>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

class GameState;

// The book's frame ("bg", "bgback", "bgb", "menuBtn_Exit", "marker", "menuBtn_Exit_sh"): actors
// that book-wide animations leave alone.
bool isBookFrameActor(const TavWString& id);

// The back action of the books: when the screen's game layer holds an enabled "menuBtn_Exit",
// that actor gets a "stylusTap" from itself and the action counts as handled.
bool bookBackHandler(GameState* owner);

// The left page's heading for the current chapter id (null: no current chapter).
struct BookHeading {
  enum Kind { kBlank, kKey, kFormat };
  Kind kind = kBlank;
  TavWString key;      // kKey: the string-table key; kFormat: the format key
  int32_t number = 0;  // kFormat: the first argument (the chapter's number less 5)
  int32_t count = 0;   // kFormat: the second argument (the number of chapters less 4)
};
BookHeading bookHeading(const TavWString* chapterId, uint32_t chapterCount);

// Replay mode: the current chapter's id holds "finished". Without a chapter there is none.
bool isReplayMode(const TavWString* chapterId);

// A location (or a scene) may be chosen: always in replay mode, else when it is unlocked and not
// finished. Without a current chapter nothing is available.
bool isBookEntryAvailable(bool hasChapter, bool replay, bool unlocked, bool finished);

// Swaps every entry that matches with the first one, in list order (so the last match ends up
// first; the matches are the buttons of one location and there is normally one).
void swapMatchesToFront(TavArray<TavWString>& list, const std::function<bool(const TavWString&)>& matches);

// The locations of the left page's current page set: the entries of every named set (in order)
// whose list holds nextLocation. sets gives each set's list by name.
void currentPageSet(const TavArray<TavWString>& setNames, const TavWString& nextLocation,
                    const std::function<TavArray<TavWString>(const TavWString&)>& setOf,
                    TavArray<TavWString>& out);

// What "startMainGame" launches for the game-manager value "game".
struct BookLaunch {
  TavWString className;  // empty: nothing is pushed
  TavWString phase;      // for a mini-game: the part after the last "-"
  bool withBookParams = false;  // "main": the scene gets the book's own parameter string
};
BookLaunch bookLaunchFor(const TavWString& game);

// The highlight's next y: a jump when the target is more than 1000 pixels away, else 5 percent
// of the way.
float highlightStep(float y, float target);
// The selector's next coordinate: a tenth of the way.
inline float selectorStep(float position, float target) { return (9.0f * position + target) / 10.0f; }

// ".pass." + n + ".": the prefix of the per-pass attributes of a scene button.
TavWString passPrefix(int32_t pass);
