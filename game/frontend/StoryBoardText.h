#pragma once
// The layout of one story-board page on the blackboard. A page is a string-table key that may
// begin with any number of "{...}" blocks, which carry nothing and are dropped. The text is
// centred vertically in a band of 198 pixels below the text actor's XML position; a page of one
// line (its box at most 1.5 times the font size high) is centred on its line ("textFlags" 8),
// a longer one is left-aligned at the XML position ("textFlags" 7). A page lower than 158.4
// pixels gets a rule above and below it, a quarter of the free band away.
#include <cstdint>

#include "engine/core/text/TavWString.h"

// The key without its leading "{...}" blocks; an unclosed block ends the removal there.
TavWString stripBraceBlocks(const TavWString& key);

struct StoryTextPlacement {
  float x = 0.0f;            // the text actor's position
  float y = 0.0f;
  const char* flags = "8";   // "textFlags": "8" centred on its line, "7" left-aligned
  bool rules = false;        // the rules above and below are shown
  float ruleAboveY = 0.0f;
  float ruleBelowY = 0.0f;
};

constexpr float kStoryBandHeight = 198.0f;
constexpr float kStoryRuleLimit = 158.4f;

// height: the text box's height; fontSize: the font's size; lineLength: the line's length;
// left, top: the text actor's position in the XML.
StoryTextPlacement placeStoryText(float height, float fontSize, float lineLength, float left, float top);
