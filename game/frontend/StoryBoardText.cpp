/*
 * Strips a page key of its leading brace blocks and works out, from sizes the caller has measured,
 * where the page text and its two rules go.
 */
#include "game/frontend/StoryBoardText.h"

TavWString stripBraceBlocks(const TavWString& key) {
  TavWString text = key;
  while (text.charAt(0) == '{') {
    const int32_t close = text.find(TavWString("}"));
    if (close < 0) break;
    text = text.substring(close + 1);
  }
  return text;
}

StoryTextPlacement placeStoryText(float height, float fontSize, float lineLength, float left, float top) {
  StoryTextPlacement place;
  place.y = (kStoryBandHeight - height) / 2.0f + top;
  if (height > 1.5f * fontSize) {
    place.flags = "7";
    place.x = left;
  } else {
    place.flags = "8";
    place.x = lineLength / 2.0f + left;
  }
  if (height < kStoryRuleLimit) {
    // Height 100 with top 0 gives y 49 and gap 24.5, so the rules stand at 18.5 and 173.5.
    const float gap = (kStoryBandHeight - height) / 4.0f;
    place.rules = true;
    place.ruleAboveY = place.y - gap - 6.0f;
    place.ruleBelowY = place.y + height + gap;
  }
  return place;
}
