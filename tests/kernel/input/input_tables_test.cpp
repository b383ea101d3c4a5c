/*
 * Checks the key name table, the KeyCode enumerators and the event types' name lookups against
 * fixed expected strings. The first two tests look at the same table by number and by enumerator,
 * so a shift in either one shows up as a wrong name. The last covers how an event's type decides
 * whether its code is read as a key or a button, and what default events hold.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/kernel/input/InputEvents.h"

TEST(InputTables, KeyNames) {
  struct {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0, "none"},    {1, "left"},      {5, "select"},  {6, "0"},      {15, "9"},       {16, "*"},
      {17, "#"},      {18, "SOFTLFT"},  {21, "backspace"}, {25, "esc"}, {28, "\""},     {47, "\\"},
      {49, "|"},      {51, "`"},        {52, "a"},      {77, "z"},     {78, "delete"},  {79, "kp0"},
      {88, "kp9"},    {89, "kp."},      {94, "kpenter"}, {95, "kp="},  {96, "insert"},  {100, "pagedown"},
      {101, "f1"},    {115, "f15"},     {116, "numlock"}, {118, "scrlock"}, {120, "lshift"}, {127, "lsuper"},
      {128, "rsuper"}, {129, "mode"},   {130, "help"},  {133, "break"}, {136, "euro"},  {137, "count"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(getKeyName(c.code), nullptr) << c.code;
    EXPECT_STREQ(getKeyName(c.code), c.name) << c.code;
  }
  // Code 137, "count", is the last entry, so 138 is the first code without a name.
  EXPECT_EQ(getKeyName(138), nullptr);
  // Every name is distinct: a name identifies its key.
  std::set<std::string> names;
  // Each code below the count must have a name, as building a std::string from null is undefined.
  for (uint32_t code = 0; code < kKeyNameCount; ++code) names.insert(getKeyName(code));
  // The set drops duplicates, so two keys sharing a name would make it smaller than the table.
  EXPECT_EQ(names.size(), static_cast<size_t>(kKeyNameCount));
}

TEST(InputTables, KeyCodeNamesMatchTheNameTable) {
  struct {
    KeyCode code;
    const char* name;
  } cases[] = {
      {kKeyNone, "none"},        {kKeyLeft, "left"},       {kKeySelect, "select"},   {kKey9, "9"},
      {kKeySoftRight, "SOFTRGT"}, {kKeyEscape, "esc"},     {kKeyQuoteDouble, "\""}, {kKeyAt, "@"},
      {kKeyBar, "|"},            {kKeyBackquote, "`"},     {kKeyZ, "z"},             {kKeyPad9, "kp9"},
      {kKeyPadEquals, "kp="},    {kKeyPageDown, "pagedown"}, {kKeyF15, "f15"},     {kKeyScrollLock, "scrlock"},
      {kKeyLeftAlt, "lalt"},     {kKeyMode, "mode"},       {kKeyEuro, "euro"},       {kKeyCount, "count"},
  };
  for (const auto& c : cases) EXPECT_STREQ(getKeyName(c.code), c.name) << "key code " << c.code;
}

TEST(InputTables, PCInputEventNames) {
  struct {
    int32_t type;
    // For key events the low byte selects the name: 52 + 256 * 65 is 16692, whose low byte is 52,
    // "a".
    uint32_t code;
    const char* name;  // null: no name
  } cases[] = {
      {PCInputEvent::KeyDown, 52, "a"},
      {PCInputEvent::KeyUp, 25, "esc"},
      {PCInputEvent::KeyRepeat, 52 + 256 * 65, "a"},  // "a" typed as "A" names its key
      {PCInputEvent::KeyDown, 138, nullptr},
      {PCInputEvent::KeyDown, 200, nullptr},
      {PCInputEvent::StylusDown, 1, "left"},
      {PCInputEvent::StylusUp, 5, "wheeldown"},
      {PCInputEvent::StylusDown, 7, nullptr},
      {PCInputEvent::StylusMove, 0, nullptr},
      {0, 52, nullptr},
      {7, 1, nullptr},
  };
  for (const auto& c : cases) {
    PCInputEvent e;
    e.setType(c.type);
    e.setCode(c.code);
    if (c.name) {
      ASSERT_NE(e.getCodeName(), nullptr) << c.type << "/" << c.code;
      EXPECT_STREQ(e.getCodeName(), c.name);
    } else {
      EXPECT_EQ(e.getCodeName(), nullptr) << c.type << "/" << c.code;
    }
  }
  PCInputEvent none;
  none.setType(PCInputEvent::KeyDown);
  none.setCode(0);
  // Code 0 counts as a key here, even though its name is "none".
  EXPECT_TRUE(none.isKey(0));
  EXPECT_FALSE(none.isKey(138));
  PCInputEvent esc;
  esc.setType(PCInputEvent::KeyUp);
  esc.setCode(25);
  EXPECT_TRUE(esc.isKey(25));
  EXPECT_FALSE(esc.isKey(26));
  PCInputEvent move;
  move.setType(PCInputEvent::StylusMove);
  // The type is checked as well as the code: a stylus event matches no key.
  EXPECT_FALSE(move.isKey(0));

  KeyEvent k;
  // State 5 is neither down (0) nor up (1), so an unset event can't pass for a key press.
  EXPECT_EQ(k.getState(), 5);
  EXPECT_EQ(k.getCode(), 0);
  StylusEvent s;
  EXPECT_EQ(s.getState(), 4);
  EXPECT_EQ(s.getX(), 0);
}
