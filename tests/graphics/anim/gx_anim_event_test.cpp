/*
 * Checks the data held by a single animation event: its defaults, how comma-separated text becomes
 * lists of frames and parameters, and what assignment copies. Two helpers turn the engine's arrays
 * into standard vectors, so a whole list can be compared at once and printed on failure.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnimEvent.h"

namespace {

std::vector<std::string> paramsOf(const GxAnimEvent& event) {
  std::vector<std::string> out;
  // The temporary converter lives until the end of this statement, long enough for push_back to
  // copy its characters into the std::string.
  for (uint32_t i = 0; i < event.getParams().size(); ++i) out.push_back(TavWStringToChar(event.getParams()[i]).c_str());
  return out;
}

std::vector<float> framesOf(const GxAnimEvent& event) {
  std::vector<float> out;
  for (uint32_t i = 0; i < event.getFrames().size(); ++i) out.push_back(event.getFrames()[i]);
  return out;
}

}  // namespace

TEST(GxAnimEvent, StartsAsAPlainEventWithNothingInIt) {
  GxAnimEvent event;
  EXPECT_EQ(event.getCategory(), GxAnimEvent::kCategoryPlain);
  EXPECT_TRUE(event.getId().isEmptyString());
  EXPECT_TRUE(event.getType().isEmptyString());
  EXPECT_TRUE(event.getFrames().isEmpty());
  EXPECT_TRUE(event.getParams().isEmpty());
  // The type is already empty here, so this shows that null is accepted and leaves it empty.
  event.setType(nullptr);
  EXPECT_TRUE(event.getType().isEmptyString());
  event.setType("sound");
  EXPECT_TRUE(event.getType() == "sound");
}

// Comma lists: no item for an empty text, none for a trailing comma, an empty item (frame 0)
// between two commas, and parameters kept exactly as written.
TEST(GxAnimEvent, SplitsCommaListsAsTheDataWritesThem) {
  struct Case {
    const char* text;
    std::vector<std::string> params;
    std::vector<float> frames;
  };
  // The same text goes through both setters. In the last row the spaces survive in the parameters,
  // while as frames the two words are not numbers and become 0.
  const Case cases[] = {
      {"", {}, {}},
      {"5", {"5"}, {5.0f}},
      {"1,2.5,10", {"1", "2.5", "10"}, {1.0f, 2.5f, 10.0f}},
      {"3,", {"3"}, {3.0f}},
      {"1,,4", {"1", "", "4"}, {1.0f, 0.0f, 4.0f}},
      {",7", {"", "7"}, {0.0f, 7.0f}},
      {" a , b", {" a ", " b"}, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new event for each row keeps items of one case out of the next.
    GxAnimEvent event;
    event.setParams(TavWString(c.text));
    event.setFrames(TavWString(c.text));
    EXPECT_EQ(paramsOf(event), c.params);
    EXPECT_EQ(framesOf(event), c.frames);
  }
}

TEST(GxAnimEvent, SettingAListReplacesThePreviousOne) {
  GxAnimEvent event;
  event.setFrames(TavWString("1,2,3"));
  event.setParams(TavWString("a,b,c"));
  event.setFrames(TavWString("9"));
  // An empty text clears the three old parameters instead of leaving them or adding an empty one.
  event.setParams(TavWString(""));
  EXPECT_EQ(framesOf(event), std::vector<float>{9.0f});
  EXPECT_TRUE(event.getParams().isEmpty());
}

TEST(GxAnimEvent, AssignmentCopiesEverythingButTheId) {
  GxAnimEvent a;
  a.setId(TavWString("first"));
  a.setCategory(GxAnimEvent::kCategorySound);
  a.setType("sound");
  a.setFrames(TavWString("2,4"));
  a.setParams(TavWString("Door,loud"));
  GxAnimEvent b;
  b.setId(TavWString("second"));
  b = a;
  // The target keeps the id it had before the assignment; the checks below cover what was taken
  // over.
  EXPECT_TRUE(b.getId() == "second");
  EXPECT_EQ(b.getCategory(), GxAnimEvent::kCategorySound);
  EXPECT_TRUE(b.getType() == "sound");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(framesOf(b), (std::vector<float>{2.0f, 4.0f}));
  EXPECT_EQ(paramsOf(b), (std::vector<std::string>{"Door", "loud"}));
}
