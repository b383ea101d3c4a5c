/*
 * Checks the UI data classes without any layer or screen: comma and quoted-line parsers,
 * attributes, commands, styles, event handler sets, and the UICommon registries with their XML
 * output. Engine arrays and styles are turned into plain string lists first, so that one
 * comparison covers count, order and text. Ownership follows from the owner given to an attribute
 * or handler when it is built: a container leaves alone what another one owns. The registry tests
 * capture asserts, because a refused key raises one as well as returning false.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UICommon.h"
#include "engine/ui/UIParsers.h"
#include "tests/support/AssertCapture.h"

namespace {

// The converter is a temporary, so its characters must be copied into the returned string before
// the statement ends.
std::string dataText(const TavWString& text) { return TavWStringToChar(text).c_str(); }

std::vector<std::string> strings(const TavArray<TavWString>& items) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < items.size(); ++i) out.push_back(dataText(items[i]));
  return out;
}

using Items = std::vector<std::string>;

// The names and values of a style's attributes, in order, as "name=value".
Items contents(const UIStyle& style) {
  Items out;
  for (uint32_t i = 0; i < style.getAttributeCount(); ++i)
    out.push_back(dataText(style.getAttributeAt(i)->m_name) + "=" + dataText(style.getAttributeAt(i)->m_value));
  return out;
}

// Without an owner the attribute belongs to nobody, and the style that takes the pointer deletes
// it; with one, other styles only borrow it.
UIAttribute* attr(const char* name, const char* value, UIStyle* owner = nullptr) {
  return new UIAttribute(TavWString(name), TavWString(value), owner);
}

}  // namespace

// The two split rules: the attribute's (countFields/getField) keeps a trailing empty item, the
// free parser's drops it; neither trims.
TEST(UICommaLists, SplitRules) {
  struct Case {
    const char* text;
    Items attribute;
    Items parser;
  };
  // The results part only for "a," and ",": one comma makes two items for the attribute, while the
  // parser yields just the one before it. Empty text gives no item at all in either.
  const Case cases[] = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a,b", {"a", "b"}, {"a", "b"}},
      {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
      {"a,", {"a", ""}, {"a"}},
      {",a", {"", "a"}, {"", "a"}},
      {"a, b", {"a", " b"}, {"a", " b"}},
      {",", {"", ""}, {""}},
  };
  for (const Case& c : cases) {
    UIAttribute attribute(TavWString("list"), TavWString(c.text));
    TavArray<TavWString> fromAttribute;
    attribute.asStringArray(fromAttribute);
    EXPECT_EQ(strings(fromAttribute), c.attribute) << '"' << c.text << '"';
    TavArray<TavWString> fromParser;
    parseStringArray(c.text, fromParser);
    EXPECT_EQ(strings(fromParser), c.parser) << '"' << c.text << '"';
  }
  TavArray<TavWString> none;
  parseStringArray(nullptr, none);
  EXPECT_EQ(none.size(), 0u);
}

// Items far longer than usual must come through whole, so the parsers cannot rely on a short fixed
// buffer per item. The 400 zeros before the 7 make a long number whose value is still 7.
TEST(UICommaLists, ItemsOfAnyLengthAreKept) {
  const std::string longItem(5000, 'x');
  const std::string text = "a," + longItem + ",12.5";
  TavArray<TavWString> items;
  parseStringArray(text.c_str(), items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(dataText(items[1]), longItem);

  const std::string numbers = "1.5," + std::string(400, '0') + "7,-2";
  TavArray<float> reals;
  parseRealArray(numbers.c_str(), reals);
  ASSERT_EQ(reals.size(), 3u);
  EXPECT_FLOAT_EQ(reals[0], 1.5f);
  EXPECT_FLOAT_EQ(reals[1], 7.0f);
  EXPECT_FLOAT_EQ(reals[2], -2.0f);

  const std::string line = "\"" + longItem + "\"\n";
  TavArray<TavWString> quoted;
  // The result counts the characters consumed, line break included: 5000 plus two quotes and the
  // newline makes 5003.
  EXPECT_EQ(parseLineString(line.c_str(), quoted), static_cast<int32_t>(line.size()));
  ASSERT_EQ(quoted.size(), 1u);
  EXPECT_EQ(dataText(quoted[0]), longItem);
}

TEST(UICommaLists, RealArrayOfAttribute) {
  UIAttribute attribute(TavWString("v"), TavWString("1.5,,-3"));
  TavArray<float> values;
  attribute.asRealArray(values);
  // An empty field reads as 0 and keeps its place, so -3 stays the third value.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], 1.5f);
  EXPECT_FLOAT_EQ(values[1], 0.0f);
  EXPECT_FLOAT_EQ(values[2], -3.0f);
}

TEST(UICommaLists, LineStrings) {
  struct Case {
    const char* text;
    int32_t result;
    Items items;
  };
  // The result is the position just past the first line-break character after the quoted items, or
  // -1 without such an item or break. In the first case the items fill positions 0 to 7 and the
  // newline is at 8, which gives 9. A -1 does not mean an empty list: items already read stay in
  // it.
  const Case cases[] = {
      {"\"a\",\"bc\"\nrest", 9, {"a", "bc"}},
      {"  \"one\" junk \"two\"\r\n", 19, {"one", "two"}},  // just past the CR
      {"\"a\"", -1, {"a"}},            // ends before a line break
      {"\"\"x\"\n", 5, {"\"x"}},        // the closing quote is searched from the second character
      {"no quotes\n", -1, {}},
      {"\"open\n", -1, {}},
      {"", -1, {}},
  };
  for (const Case& c : cases) {
    TavArray<TavWString> items;
    EXPECT_EQ(parseLineString(c.text, items), c.result) << c.text;
    EXPECT_EQ(strings(items), c.items) << c.text;
  }
}

TEST(UIAttribute, AsBoolAgainstCommandParamAsBool) {
  struct Case {
    const char* text;
    bool asBool;
    bool paramAsBool;
  };
  // The attribute accepts "1" and "true" in any letter case, the command parameter only the exact
  // "true". Neither skips a leading space.
  const Case cases[] = {
      {"true", true, true},  {"TRUE", true, false}, {"True", true, false}, {"1", true, false},
      {"0", false, false},   {"yes", false, false}, {" true", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    UIAttribute attribute(TavWString("b"), TavWString(c.text));
    EXPECT_EQ(attribute.asBool(), c.asBool) << c.text;
    UICommand command(TavWString("c"), TavWString(), c.text);
    EXPECT_EQ(command.getParamAsBool(), c.paramAsBool) << c.text;
  }
  UICommand none;
  EXPECT_FALSE(none.getParamAsBool());
  EXPECT_EQ(none.getParamAsInt(), 0);
  EXPECT_EQ(none.getParamAsFloat(), 0.0f);
  EXPECT_TRUE(none.getParam().isEmptyString());
  UICommand numbers(TavWString("c"), TavWString(), "42");
  EXPECT_EQ(numbers.getParamAsInt(), 42);
  EXPECT_FLOAT_EQ(numbers.getParamAsFloat(), 42.0f);
}

TEST(UIStyle, AddAttributeKeepsDistinctValuesOfOneName) {
  UIStyle style;
  UIAttribute a1(TavWString("a"), TavWString("1"));
  UIAttribute same(TavWString("a"), TavWString("1"));
  UIAttribute a2(TavWString("a"), TavWString("2"));
  // Passing true makes the style store its own copy, so attributes on the stack can be used. The
  // second add changes nothing because name and value both match; the third differs in value and
  // is kept.
  style.addAttribute(&a1, true);
  style.addAttribute(&same, true);
  style.addAttribute(&a2, true);
  EXPECT_EQ(contents(style), (Items{"a=1", "a=2"}));
  // The second argument counts the attributes of that name from one, so 2 finds a=2, and 3 is past
  // the end and gives null.
  EXPECT_EQ(dataText(style.getAttribute("a", 2)->m_value), "2");
  EXPECT_EQ(style.getAttribute("a", 3), nullptr);
  EXPECT_EQ(style.getAttribute("b"), nullptr);
  // A copy has no raw text and belongs to the style.
  a1.m_pRawValue = "raw";
  UIStyle other;
  other.addAttribute(&a1, true);
  EXPECT_EQ(other.getAttribute("a")->getRawValue(), nullptr);
  EXPECT_TRUE(other.getAttribute("a")->isOwnedBy(&other));
}

TEST(UIStyle, SetAttributeReplacesAndMovesToTheEnd) {
  UIStyle style;
  style.addAttribute(attr("a", "1"), false);
  style.addAttribute(attr("b", "2"), false);
  UIAttribute a3(TavWString("a"), TavWString("3"));
  // The old a=1 is taken out and the new one appended, so b moves to the front. Setting the same
  // value again returns false and leaves the list as it is.
  EXPECT_TRUE(style.setAttribute(&a3, true, 1));
  EXPECT_EQ(contents(style), (Items{"b=2", "a=3"}));
  UIAttribute a3again(TavWString("a"), TavWString("3"));
  EXPECT_FALSE(style.setAttribute(&a3again, true, 1));
  EXPECT_EQ(contents(style), (Items{"b=2", "a=3"}));
  // Fewer than n of that name: appended.
  UIAttribute a4(TavWString("a"), TavWString("4"));
  EXPECT_TRUE(style.setAttribute(&a4, true, 2));
  EXPECT_EQ(contents(style), (Items{"b=2", "a=3", "a=4"}));
  UIAttribute a5(TavWString("a"), TavWString("5"));
  EXPECT_TRUE(style.setAttribute(&a5, true, 2));
  EXPECT_EQ(contents(style), (Items{"b=2", "a=3", "a=5"}));
}

TEST(UIStyle, DeletesOnlyWhatItOwnsOrNobodyOwns) {
  UIStyle* owner = new UIStyle();
  UIAttribute* owned = attr("x", "1", owner);
  owner->addAttribute(owned, false);
  {
    UIStyle borrower;
    borrower.addAttribute(owned, false);         // borrowed
    borrower.addAttribute(attr("y", "2"), false);  // nobody's: the borrower deletes it
  }
  // This read works only if the borrower, destroyed at the end of the block, left x to its owner.
  EXPECT_EQ(dataText(owner->getAttribute("x")->m_value), "1");
  delete owner;
}

TEST(UIEventHandlers, BorrowedHandlersSurviveTheirBorrower) {
  UIEventHandlers lender;
  UIEventHandler* handler = new UIEventHandler(&lender);
  handler->m_event = "stylusTap";
  handler->addCommand(new UICommand(TavWString("go"), TavWString(), "p"));
  lender.addHandler(handler);
  {
    UIEventHandlers borrower;
    // Unlike a style, which drops an equal attribute, the set keeps the same handler twice.
    borrower.addHandlers(lender);
    borrower.addHandlers(lender);
    EXPECT_EQ(borrower.getHandlerCount(), 2u);
  }
  ASSERT_EQ(lender.getHandlerCount(), 1u);
  EXPECT_EQ(dataText(lender.getHandler(0)->getCommand(0)->m_command), "go");

  // The copy gets command objects of its own but shares the raw parameter text: comparing char
  // pointers compares addresses here. That text must stay alive for both.
  UIEventHandler copy(*handler, nullptr);
  EXPECT_EQ(copy.m_pParam, handler->m_pParam);
  ASSERT_EQ(copy.getCommandCount(), 1u);
  EXPECT_NE(copy.getCommand(0), handler->getCommand(0));
  EXPECT_EQ(copy.getCommand(0)->m_pParam, handler->getCommand(0)->m_pParam);
}

TEST(UICommon, RegistriesRefuseTakenKeys) {
  UICommon common;
  UIStyle* first = new UIStyle();
  EXPECT_TRUE(common.addStyle(first, TavWString("s")));
  // The refused style stays with the caller, so it can live on the stack.
  UIStyle second;
  {
    AssertCapture asserts;
    EXPECT_FALSE(common.addStyle(&second, TavWString("s")));
    EXPECT_TRUE(asserts.saw("Failed to add the UIStyle because a UIStyle with the same key already exists"));
  }
  EXPECT_EQ(common.findStyle(TavWString("s")), first);
  EXPECT_TRUE(common.removeStyle(TavWString("s")));
  EXPECT_FALSE(common.removeStyle(TavWString("s")));
  EXPECT_EQ(common.findStyle(TavWString("s")), nullptr);

  UIEventHandlers* set = new UIEventHandlers();
  EXPECT_TRUE(common.addEventHandlers(set, TavWString("h")));
  UIEventHandlers duplicate;
  {
    AssertCapture asserts;
    EXPECT_FALSE(common.addEventHandlers(&duplicate, TavWString("h")));
    EXPECT_TRUE(asserts.saw(
        "Failed to add the UIEventHandlers because a UIEventHandlers with the same key already exists"));
  }
  EXPECT_EQ(common.findEventHandlers(TavWString("h")), set);
}

TEST(UICommon, WriterSkipsEmptyStylesAndKeepsEmptyHandlerSets) {
  UICommon common;
  UIStyle* full = new UIStyle();
  full->addAttribute(attr("color", "1,2,3,4", full), false);
  full->addAttribute(attr("", "nameless", full), false);
  UIStyle* borrowing = new UIStyle();
  // This style counts one attribute, so it is not skipped as empty, but the attribute belongs to
  // "full" and is not written again. Only the bare element comes out.
  borrowing->addAttribute(full->getAttribute("color"), false);
  common.addStyle(full, TavWString("full"));
  common.addStyle(new UIStyle(), TavWString("empty"));
  common.addStyle(borrowing, TavWString("borrowing"));
  common.addEventHandlers(new UIEventHandlers(), TavWString("none"));
  UIEventHandlers* set = new UIEventHandlers();
  UIEventHandler* handler = new UIEventHandler(set);
  handler->m_event = "buttonPress";
  handler->m_pParam = "esc";
  handler->addCommand(new UICommand(TavWString("back"), TavWString("MainMenu"), nullptr));
  handler->addCommand(new UICommand(TavWString("setStyle"), TavWString(), "big"));
  set->addHandler(handler);
  common.addEventHandlers(set, TavWString("keys"));

  XmlTreeWriter writer;
  common.writeXml(writer);
  EXPECT_TRUE(writer.balanced());
  // Elements appear here by id and not in the order of adding: "borrowing" before "full", "keys"
  // before "none". The nameless attribute is left out, and so are an empty target and a null
  // parameter.
  EXPECT_EQ(writer.text(),
            "<UIStyle id=\"borrowing\" />\n"
            "<UIStyle id=\"full\">\n"
            "<UIAttribute name=\"color\" value=\"1,2,3,4\" />\n"
            "</UIStyle>\n"
            "<UIEventHandlers id=\"keys\">\n"
            "<UIEventHandler event=\"buttonPress\" param=\"esc\">\n"
            "<UICommand command=\"back\" target=\"MainMenu\" />\n"
            "<UICommand command=\"setStyle\" param=\"big\" />\n"
            "</UIEventHandler>\n"
            "</UIEventHandlers>\n"
            "<UIEventHandlers id=\"none\" />\n");
}
