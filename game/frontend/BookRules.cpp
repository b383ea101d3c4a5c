/*
 * Answers the books' questions from plain arguments: nothing here keeps state between calls, and
 * ids, counts and lists come from the caller. bookHeading and isReplayMode read the same chapter
 * id, and isBookEntryAvailable takes the replay answer as a flag. bookBackHandler is the exception
 * that reaches into the UI, going from the game state to its exit button.
 */
#include "game/frontend/BookRules.h"

#include "engine/ui/UIActor.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameState.h"

namespace {

const char* const kFrameActors[] = {"bg", "bgback", "bgb", "menuBtn_Exit", "marker", "menuBtn_Exit_sh"};

bool contains(const TavWString& text, const char* needle) { return text.find(TavWString(needle)) >= 0; }

}  // namespace

bool isBookFrameActor(const TavWString& id) {
  for (const char* frame : kFrameActors) {
    if (id == frame) return true;
  }
  return false;
}

bool bookBackHandler(GameState* owner) {
  // A gap anywhere in this chain, or a disabled exit button, returns false with no event sent.
  UILayerPtr* game = owner ? owner->getGameLayer() : nullptr;
  UILayer* layer = game ? game->m_pLayer : nullptr;
  UIActor* exit = layer ? layer->findActor(TavWString("menuBtn_Exit")) : nullptr;
  if (!exit || !exit->isEnabled()) return false;
  UIEvent tap(TavWString("stylusTap"), exit->getId());
  exit->handleUIEvent(&tap);
  return true;
}

BookHeading bookHeading(const TavWString* chapterId, uint32_t chapterCount) {
  BookHeading heading;
  if (!chapterId) return heading;
  if (*chapterId == "finished") {
    heading.kind = BookHeading::kKey;
    heading.key = "Part1Complete";
  } else if (contains(*chapterId, "chapter")) {
    // The number starts after the last 'r', which an id holding "chapter" is sure to have. With
    // "chapter12" and 20 chapters lastR is 6, so number is 12 - 5 = 7 and count is 20 - 4 = 16.
    int32_t lastR = -1;
    for (uint32_t i = 0; i < chapterId->length(); ++i) {
      if (chapterId->charAt(i) == 'r') lastR = static_cast<int32_t>(i);
    }
    heading.kind = BookHeading::kFormat;
    heading.key = "ChapterProgressFormat";
    heading.number = chapterId->substring(lastR + 1).toInt() - 5;
    heading.count = static_cast<int32_t>(chapterCount) - 4;
  }
  return heading;
}

bool isReplayMode(const TavWString* chapterId) { return chapterId && contains(*chapterId, "finished"); }

bool isBookEntryAvailable(bool hasChapter, bool replay, bool unlocked, bool finished) {
  if (!hasChapter) return false;
  return replay || (unlocked && !finished);
}

void swapMatchesToFront(TavArray<TavWString>& list, const std::function<bool(const TavWString&)>& matches) {
  for (uint32_t i = 0; i < list.size(); ++i) {
    // [a, M1, b, M2] becomes [M1, a, b, M2] and then [M2, a, b, M1], so the other entries can
    // change place too.
    if (matches(list[i])) list.swap(0, i);
  }
}

void currentPageSet(const TavArray<TavWString>& setNames, const TavWString& nextLocation,
                    const std::function<TavArray<TavWString>(const TavWString&)>& setOf,
                    TavArray<TavWString>& out) {
  // out is appended to, not cleared, and a location held by two matching sets is added twice.
  for (uint32_t i = 0; i < setNames.size(); ++i) {
    const TavArray<TavWString> set = setOf(setNames[i]);
    bool holds = false;
    for (uint32_t j = 0; j < set.size() && !holds; ++j) holds = set[j] == nextLocation;
    if (!holds) continue;
    for (uint32_t j = 0; j < set.size(); ++j) out.add(set[j]);
  }
}

BookLaunch bookLaunchFor(const TavWString& game) {
  BookLaunch launch;
  if (game == "main") {
    launch.className = "MainGame";
    launch.withBookParams = true;
    return launch;
  }
  int32_t lastDash = -1;
  for (uint32_t i = 0; i < game.length(); ++i) {
    if (game.charAt(i) == '-') lastDash = static_cast<int32_t>(i);
  }
  // Without a dash lastDash is -1 and the whole name becomes the phase. "minigame-2-3" gives phase
  // "3" and MemoryGame; an unknown name keeps its phase but leaves className empty.
  launch.phase = game.substring(lastDash + 1);
  static const char* const kMiniGames[][2] = {
      {"minigame-1", "DifferenceGame"},        {"minigame-2", "MemoryGame"}, {"minigame-3", "PuzzleGame"},
      {"minigame-4", "ThoughtLiberationGame"}, {"minigame-5", "WordSearchGame"},
  };
  for (const auto& entry : kMiniGames) {
    if (contains(game, entry[0])) {
      launch.className = entry[1];
      break;
    }
  }
  return launch;
}

float highlightStep(float y, float target) {
  const float distance = target > y ? target - y : y - target;
  // From y 0 to target 100 the calls give 5, then 9.75: the gap shrinks by 5 percent per call,
  // whatever the frame time.
  if (distance > 1000.0f) return target;
  return (95.0f * y + 5.0f * target) / 100.0f;
}

TavWString passPrefix(int32_t pass) { return TavWString(".pass.") + TavWString::fromInt(pass) + "."; }
