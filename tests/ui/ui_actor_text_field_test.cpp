// The text field: editing through typed characters, backspace and the arrow keys, the length
// limit, selections by code and by the stylus, focus and the first click, the blinking caret,
// read-only fields, the pieces' layout from the font's advances, attributes and the writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files/ResourceManager.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UINames.h"
#include "tests/support/AssertCapture.h"
#include "tests/ui/UIFontSupport.h"
#include "tests/ui/UITestSupport.h"
#include "tests/ui/UITextSupport.h"

namespace {

using Lines = std::vector<std::string>;

// No font is set by default, so each test chooses whether characters have real widths. The field
// is declared last and destroyed first, before the manager and listener it is connected to.
class TextFieldTest : public ::testing::Test {
protected:
  // The font is built once for all tests. Releasing it from its smart pointer makes
  // TearDownTestSuite responsible for deleting it.
  static void SetUpTestSuite() { s_font = uitext::makeFont().release(); }
  static void TearDownTestSuite() {
    delete s_font;
    s_font = nullptr;
  }

  void SetUp() override {
    m_listener.registerWith(&m_manager);
    m_manager.update(0);
    m_field.setUIManager(&m_manager);
    m_field.setId(TavWString("name"));
    m_manager.put(&m_field);
  }

  // What reached the listener since the last call, after one delivery pass.
  Lines events() {
    // Events wait in the manager until it is updated. Taking the log and emptying it means each
    // call returns only what is new, so a test can check one step at a time.
    m_manager.update(0);
    Lines out = m_listener.log;
    m_listener.log.clear();
    return out;
  }
  void send(UIEvent event) { m_field.handleUIEvent(&event); }
  // Also throws away whatever was announced before, which is why tests that call setText and then
  // focus() do not see its "textChanged". Text set after focus() needs its own events() call.
  void focus() {
    send(UIEvent(UINames::kFocused, TavWString("name")));
    events();
  }
  // A typed character with the key it came from (input type 3).
  void type(uint16_t character, uint32_t key = 0) {
    PCInputEvent input;
    input.setType(PCInputEvent::KeyRepeat);
    // The key sits in the low byte and the character in the bits above it: U+4E2D without a key
    // gives 0x4E2D00, which no longer fits 16 bits. A key above 255 would spill into the
    // character.
    input.setCode(key + 256u * character);
    send(UIEvent(UINames::kButtonCodePress, TavWString("name"), &input));
  }
  void typeText(const char* utf8) {
    // One event is sent for each UTF-16 unit, so a character beyond the basic plane would arrive
    // as two.
    const TavWString text(utf8);
    for (uint32_t i = 0; i < text.length(); ++i) type(text.charAt(i));
  }
  void stylus(const TavWString& name, float x, float y) {
    PCInputEvent input;
    input.setType(name == UINames::kStylusDown ? PCInputEvent::StylusDown : PCInputEvent::StylusMove);
    // Input positions are whole numbers, so the fraction is cut off and negative coordinates
    // cannot be sent. A point one unit right of a character's middle stays right of it after the
    // cut, which is why tests aim at middleOf() + 1.
    input.setPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    send(UIEvent(name, TavWString("name"), &input));
  }
  bool set(const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    return m_field.setAttribute(&attribute);
  }
  std::string text() const { return utf8(m_field.getText()); }
  // The x, in the field, of the middle of the character at the index.
  float middleOf(int32_t index) const {
    // Adds up the advances before the character and half its own: index 1 gives widths[0] +
    // widths[1] / 2. The index must be below the text's length, and a field not at x 0 needs its
    // position added.
    const TavArray<float>& widths = m_field.getCharWidths();
    float x = 0.0f;
    for (int32_t i = 0; i < index; ++i) x += widths[static_cast<uint32_t>(i)];
    return x + widths[static_cast<uint32_t>(index)] / 2.0f;
  }

  static GxFont* s_font;
  TableManager m_manager;
  RecordingListener m_listener;
  UIActorTextField m_field;
};

GxFont* TextFieldTest::s_font = nullptr;

// The listener's notation for an event and its sender; "name" is the id given in SetUp.
const std::string kChanged = "event:textChanged@name";
const std::string kCleared = "event:textCleared@name";

// Only the first character carries a key code. The others have none, yet must arrive just as
// complete, each with one announcement.
TEST_F(TextFieldTest, TypedCharactersAboveU00FFArriveWhole) {
  m_field.setFont(s_font);
  focus();
  // Key codes in the low byte; the character's high byte must not be lost to it.
  type(u'W', kKeyW);
  type(0x00E9);  // é
  type(0x0416);  // Ж
  type(0x4E2D);  // 中
  EXPECT_EQ(text(), "Wé\xD0\x96\xE4\xB8\xAD");
  EXPECT_EQ(m_field.getCaret(), 4);
  EXPECT_EQ(events(), Lines(4, kChanged));
  // One width per character, the font's advance of each.
  const TavArray<float>& widths = m_field.getCharWidths();
  ASSERT_EQ(widths.size(), 4u);
  const uint32_t characters[] = {u'W', 0x00E9, 0x0416, 0x4E2D};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(widths[i], s_font->getCharAdvance(characters[i])) << i;
  // Makes sure the comparison above was not merely zero against zero.
  EXPECT_GT(widths[2], 0.0f);
}

// setText leaves the caret at the end, 3. Left moves it to 2, backspace removes the "b" before it,
// and right ends at 2, now the end of "ac". Moving the caret announces nothing, so one event
// remains.
TEST_F(TextFieldTest, ControlCharactersOnlyEditOrMove) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("abc"));
  focus();
  // Delete (U+007F), tab and enter type nothing; "up" moves nothing.
  type(0x7F, kKeyDelete);
  type(9, kKeyTab);
  type(13, kKeyEnter);
  type(0, kKeyUp);
  EXPECT_EQ(text(), "abc");
  EXPECT_TRUE(events().empty());
  type(0, kKeyLeft);
  EXPECT_EQ(m_field.getCaret(), 2);
  type(8, kKeyBackspace);
  EXPECT_EQ(text(), "ac");
  EXPECT_EQ(m_field.getCaret(), 1);
  type(0, kKeyRight);
  EXPECT_EQ(m_field.getCaret(), 2);
  EXPECT_EQ(events(), Lines{kChanged});
}

// Each typed character goes in at the caret and moves it on, from 1 to 3. The widths must be
// inserted at the same index; if they were appended, the caret and clicks would be placed by the
// wrong letters.
TEST_F(TextFieldTest, InsertingInTheMiddleKeepsTheWidthsInStep) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("ad"));
  focus();
  m_field.setCaret(1);
  typeText("bc");
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(m_field.getCaret(), 3);
  EXPECT_EQ(utf8(m_field.getTextBefore()->getText()), "abc");
  EXPECT_EQ(utf8(m_field.getTextAfter()->getText()), "d");
  const TavArray<float>& widths = m_field.getCharWidths();
  ASSERT_EQ(widths.size(), 4u);
  const char* letters = "abcd";
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(widths[i], s_font->getCharAdvance(letters[i])) << i;
}

// At index 0 there is nothing before the caret to remove, and no event is sent for a text that did
// not change.
TEST_F(TextFieldTest, BackspaceAtTheStartDoesNothingAndWithASelectionDeletesOnlyIt) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("hello"));
  focus();
  m_field.setCaret(0);
  type(8, kKeyBackspace);
  EXPECT_EQ(text(), "hello");
  EXPECT_TRUE(events().empty());

  // The end index is exclusive: 1 to 4 covers "ell". Backspace must remove just that and not the
  // "h" before it as well.
  m_field.setSelection(1, 4);
  type(8, kKeyBackspace);
  EXPECT_EQ(text(), "ho");
  EXPECT_EQ(m_field.getCaret(), 1);
  EXPECT_FALSE(m_field.hasSelection());
  EXPECT_EQ(m_field.getCharWidths().size(), 2u);
  // Checking the last letter's width shows that the entries removed were those of the selection,
  // not simply the last three.
  EXPECT_FLOAT_EQ(m_field.getCharWidths()[1], s_font->getCharAdvance(u'o'));
  EXPECT_EQ(events(), Lines{kChanged});

  // The last characters gone: "textCleared".
  m_field.setSelection(0, -1);
  type(8, kKeyBackspace);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(events(), Lines{kCleared});
  m_field.setText(TavWString("x"));
  events();
  type(8, kKeyBackspace);
  EXPECT_EQ(events(), Lines{kCleared});
}

// No font is set: moving the caret works on indices and needs no widths. The third left starts at
// 0 and must stay there.
TEST_F(TextFieldTest, LeftAtTheStartAndRightAtTheEndStay) {
  m_field.setText(TavWString("ab"));
  focus();
  EXPECT_EQ(m_field.getCaret(), 2);
  type(0, kKeyRight);
  EXPECT_EQ(m_field.getCaret(), 2);
  type(0, kKeyLeft);
  type(0, kKeyLeft);
  type(0, kKeyLeft);
  EXPECT_EQ(m_field.getCaret(), 0);
  EXPECT_EQ(text(), "ab");
  EXPECT_TRUE(events().empty());
}

TEST_F(TextFieldTest, TheLengthLimitCutsTypingAndASelectionMakesRoom) {
  m_field.setFont(s_font);
  set("length", "5");
  m_field.setText(TavWString("abcde"));
  focus();
  // The text is full and nothing is selected, so the character is dropped without an event.
  type(u'x');
  EXPECT_EQ(text(), "abcde");
  EXPECT_TRUE(events().empty());

  // Three selected characters give way to the one typed.
  m_field.setSelection(1, 4);
  type(u'x');
  // The selection goes first, leaving "ae" with the caret at 1, and then "x" goes in there.
  // Removal and insertion are announced together as one change.
  EXPECT_EQ(text(), "axe");
  EXPECT_EQ(m_field.getCaret(), 2);
  EXPECT_EQ(events(), Lines{kChanged});
  EXPECT_EQ(m_field.getCharWidths().size(), 3u);

  // A longer text is cut at the limit.
  m_field.insertText(TavWString("1234"));
  // "axe" has 3 of 5 characters, so only "12" fits. It goes in at caret 2, which moves to 4.
  EXPECT_EQ(text(), "ax12e");
  EXPECT_EQ(m_field.getCaret(), 4);
  EXPECT_EQ(m_field.getCharWidths().size(), 5u);
  events();

  // Under a limit lowered below the text, typing over a selection only removes it: the text
  // changed but is not cleared.
  m_field.setMaxLength(2);
  m_field.setSelection(1, 2);
  type(u'y');
  EXPECT_EQ(text(), "a12e");
  EXPECT_EQ(events(), Lines{kChanged});
  // Nothing typed over the whole text leaves nothing.
  m_field.setSelection(0, -1);
  // Inserting an empty text still removes the selection, so this acts as a delete.
  m_field.insertText(TavWString());
  EXPECT_EQ(text(), "");
  EXPECT_EQ(events(), Lines{kCleared});
}

// The surrogate pair takes two indices but is drawn once. Its full advance goes to the first unit
// and 0 to the second, so the widths keep one entry per unit and their sum stays right.
TEST_F(TextFieldTest, ACharacterBeyondTheBasicPlaneMeasuresOnceOnItsFirstUnit) {
  m_field.setFont(s_font);
  m_field.setText(TavWString(u"a\U0001D538b"));  // four UTF-16 units
  const TavArray<float>& widths = m_field.getCharWidths();
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_FLOAT_EQ(widths[1], s_font->getCharAdvance(0x1D538));
  EXPECT_GT(widths[1], 0.0f);
  EXPECT_EQ(widths[2], 0.0f);
  EXPECT_FLOAT_EQ(widths[3], s_font->getCharAdvance(u'b'));
}

// A start or end of -1, or one past the text, becomes the length; a start beyond the end is then
// pulled back to it. For (-1, 3) the start becomes 6 and then 3, and (4, 2) collapses to 2. The
// caret is the start of the result.
TEST_F(TextFieldTest, SetSelectionClampsItsIndices) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("abcdef"));
  struct Case {
    int32_t start, end;
    int32_t caret, selectionEnd;
    const char* before;
    const char* selected;
    const char* after;
  };
  const Case cases[] = {
      {-1, -1, 6, 6, "abcdef", "", ""}, {4, 2, 2, 2, "ab", "", "cdef"},  {1, 3, 1, 3, "a", "bc", "def"},
      {2, 99, 2, 6, "ab", "cdef", ""},  {-1, 3, 3, 3, "abc", "", "def"}, {99, 99, 6, 6, "abcdef", "", ""},
  };
  for (const Case& c : cases) {
    m_field.setSelection(c.start, c.end);
    EXPECT_EQ(m_field.getCaret(), c.caret) << c.start << "," << c.end;
    EXPECT_EQ(m_field.getSelectionEnd(), c.selectionEnd) << c.start << "," << c.end;
    EXPECT_EQ(utf8(m_field.getTextBefore()->getText()), c.before);
    EXPECT_EQ(utf8(m_field.getTextSelected()->getText()), c.selected);
    EXPECT_EQ(utf8(m_field.getTextAfter()->getText()), c.after);
    EXPECT_EQ(text(), "abcdef");
  }
}

// The selection splits the text into "W", "av" and "y". Each piece begins where the advances
// before it end, shifted by the left edge of its own bounding box, with its baseline at the font's
// ascender.
TEST_F(TextFieldTest, PiecesAreLaidOutFromTheAdvancesAndTheCaretBecomesTheHighlight) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("Wavy"));
  m_field.setSelection(1, 3);
  float lowerX, lowerY, upperX, upperY;
  const float ascender = s_font->getAscender();
  const float w = s_font->getCharAdvance(u'W');
  const float av = s_font->getCharAdvance(u'a') + s_font->getCharAdvance(u'v');

  s_font->getBBox(TavWString("W"), lowerX, lowerY, upperX, upperY);
  EXPECT_FLOAT_EQ(m_field.getTextBefore()->getPosition().x, lowerX);
  EXPECT_FLOAT_EQ(m_field.getTextBefore()->getPosition().y, ascender);
  s_font->getBBox(TavWString("av"), lowerX, lowerY, upperX, upperY);
  EXPECT_FLOAT_EQ(m_field.getTextSelected()->getPosition().x, w + lowerX);
  s_font->getBBox(TavWString("y"), lowerX, lowerY, upperX, upperY);
  EXPECT_FLOAT_EQ(m_field.getTextAfter()->getPosition().x, w + av + lowerX);

  // With a selection the caret rectangle covers it: it starts after "W", is as wide as "av" and
  // one line high. It has no bearing shift, unlike the text pieces.
  GxActor2DRect* caret = m_field.getCaretRect();
  EXPECT_FLOAT_EQ(caret->getPosition().x, w);
  EXPECT_FLOAT_EQ(caret->getPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(caret->getSize().x, av);
  EXPECT_FLOAT_EQ(caret->getSize().y, s_font->getLineHeight());

  m_field.setCaret(4);
  EXPECT_FLOAT_EQ(caret->getPosition().x, w + av + s_font->getCharAdvance(u'y'));
  EXPECT_FLOAT_EQ(caret->getSize().x, 1.0f);
}

// Widths of 0 keep the array as long as the text, so editing can index it without asking for a
// font. The steps give "ab", "abxy" and, with "a" replaced, "zbxy".
TEST_F(TextFieldTest, WithoutAFontEveryCharacterStillHasAWidth) {
  m_field.setText(TavWString("abc"));
  ASSERT_EQ(m_field.getCharWidths().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(m_field.getCharWidths()[i], 0.0f);
  focus();
  type(8, kKeyBackspace);
  typeText("xy");
  m_field.setSelection(0, 1);
  type(u'z');
  EXPECT_EQ(text(), "zbxy");
  EXPECT_EQ(m_field.getCharWidths().size(), 4u);
  // With no widths the whole text ends at x 0, so any point to the right is past the last
  // character.
  EXPECT_EQ(m_field.charIndexAt(TavVector2D(5.0f, 0.0f)), 4);
  // Nothing to click without a font.
  EXPECT_FALSE(m_field.isPointInside(TavVector2D(1.0f, 1.0f)));
  // A font set later measures the whole text.
  m_field.setFont(s_font);
  EXPECT_FLOAT_EQ(m_field.getCharWidths()[3], s_font->getCharAdvance(u'y'));
}

// An equal text is announced again, and an empty one as cleared.
TEST_F(TextFieldTest, SetTextAlwaysAnnouncesItself) {
  m_field.setText(TavWString("same"));
  m_field.setText(TavWString("same"));
  m_field.setText(TavWString());
  EXPECT_EQ(events(), (Lines{kChanged, kChanged, kCleared}));
  EXPECT_EQ(m_field.getCaret(), 0);
}

TEST_F(TextFieldTest, ClicksPlaceTheCaretAndDragsSelect) {
  m_field.setFont(s_font);
  set("position", "100,50");
  set("lineWidth", "300");
  m_field.setText(TavWString("hello"));
  focus();
  // A click a little left of a character's middle lands before it, a little right after it.
  stylus(UINames::kStylusDown, 100.0f + middleOf(1) - 1.0f, 60.0f);
  // The point is left of the middle of character 1, so the caret goes before it.
  EXPECT_EQ(m_field.getCaret(), 1);
  stylus(UINames::kStylusDrag, 100.0f + middleOf(3) + 1.0f, 60.0f);
  EXPECT_EQ(m_field.getCaret(), 1);
  // The drag passes the middle of character 3 and so ends at index 4. The selection runs from the
  // click at 1 up to there, and the caret stays at its start.
  EXPECT_EQ(utf8(m_field.getTextSelected()->getText()), "ell");
  // Dragging back past the anchor selects to its left.
  stylus(UINames::kStylusDrag, 100.0f, 60.0f);
  // The far end is now index 0, and the selection 0 to 1. The point first clicked has to be
  // remembered apart from the caret, because the caret moves to the selection's start, here 0.
  EXPECT_EQ(utf8(m_field.getTextSelected()->getText()), "h");
  EXPECT_EQ(m_field.getCaret(), 0);
  // Selected text is drawn inverted on a block of the text colour.
  set("textColor", "200,100,50");
  // Each channel is subtracted from 255: 255 - 200 = 55, 255 - 100 = 155, 255 - 50 = 205. The
  // alpha stays opaque.
  EXPECT_EQ(m_field.getTextSelected()->getColor(), TavColour(55, 155, 205, 255));
  EXPECT_EQ(m_field.getCaretRect()->getColor(), TavColour(200, 100, 50, 255));
  EXPECT_EQ(m_field.getTextColor(), TavColour(200, 100, 50, 255));
  // A click ends the selection, even at its first character.
  stylus(UINames::kStylusDown, 100.0f, 60.0f);
  // The caret was already at 0, so a click that only compared caret positions would leave "h"
  // selected.
  EXPECT_FALSE(m_field.hasSelection());
  // Past the last character: the end.
  stylus(UINames::kStylusDown, 390.0f, 60.0f);
  EXPECT_EQ(m_field.getCaret(), 5);
  EXPECT_TRUE(events().empty());
}

TEST_F(TextFieldTest, AnUnfocusedFieldNeitherDragsNorTypes) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("hello"));
  // Drops the announcement of setText, so the empty check at the end speaks only for the input.
  events();
  stylus(UINames::kStylusDown, middleOf(1) - 1.0f, 5.0f);
  stylus(UINames::kStylusDrag, middleOf(4) + 1.0f, 5.0f);
  type(u'x');
  EXPECT_FALSE(m_field.hasSelection());
  EXPECT_EQ(text(), "hello");
  EXPECT_TRUE(events().empty());
}

// The click that brings the focus must not also place the caret. The same point is clicked twice,
// so only the focus differs between the two results.
TEST_F(TextFieldTest, TheFirstClickIntoAnUnfocusedFieldLeavesTheCaretAtTheEnd) {
  UILayer layer;
  layer.setUIManager(&m_manager);
  UIActor* other = new UIActor();
  other->setFocusable(true);
  UIActorTextField* field = new UIActorTextField();
  field->setUIManager(&m_manager);
  field->setFont(s_font);
  // Without a line width and a font the field has no area, and the layer would find nothing under
  // the stylus.
  field->setLineWidth(200.0f);
  field->setText(TavWString("hello"));
  ASSERT_TRUE(layer.addActor(other, TavWString("other")));
  ASSERT_TRUE(layer.addActor(field, TavWString("field")));
  m_manager.put(field);
  layer.setActive(true);
  events();
  // Activating the layer focuses the actor added first, so the text field starts without the
  // focus.
  ASSERT_EQ(layer.getFocusedActor(), other);

  // Each click ends with a delivery pass, so what the press queued has arrived before the checks.
  const auto click = [&](float x) {
    PCInputEvent input;
    input.setType(PCInputEvent::StylusDown);
    input.setPosition(static_cast<uint16_t>(x), 5);
    UIEvent down(UINames::kStylusDown, TavWString(), &input);
    layer.handleUIEvent(&down);
    events();
  };
  // Just right of the first letter's middle, which in a focused field means index 1. The caret at
  // 5 shows that the position was not used.
  click(field->getCharWidths()[0] / 2.0f + 1.0f);
  EXPECT_EQ(layer.getFocusedActor(), field);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->getCaret(), 5);
  // The field has the focus now: the click places the caret.
  click(field->getCharWidths()[0] / 2.0f + 1.0f);
  EXPECT_EQ(field->getCaret(), 1);
  // The manager's table still holds the field's pointer, and the layer goes at the end of this
  // test, before the fixture's manager does.
  m_manager.objects.clear();
}

TEST_F(TextFieldTest, TheCaretBlinksEveryHalfSecondWhileFocused) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("abc"));
  GxActor2DRect* caret = m_field.getCaretRect();
  // Unfocused: hidden.
  m_field.update(0.016f);
  EXPECT_FALSE(caret->isVisible());
  focus();
  // Steps of 0.2 s: the timer passes 0.5 s on the third and toggles, then starts again.
  const bool expected[] = {false, false, true, true, true, false, false, false, true};
  // sizeof counts the steps only because a bool takes one byte; another element type would need a
  // division by its size.
  for (uint32_t i = 0; i < sizeof expected; ++i) {
    m_field.update(0.2f);
    EXPECT_EQ(caret->isVisible(), expected[i]) << "step " << i;
  }
  // A selection's highlight stays whatever time passes.
  m_field.setSelection(0, 2);
  // The highlight shows at once, without waiting for the timer.
  EXPECT_TRUE(caret->isVisible());
  // 1.5 s in all, enough for a blinking caret to change more than once.
  for (int i = 0; i < 5; ++i) m_field.update(0.3f);
  EXPECT_TRUE(caret->isVisible());
  // Losing the focus hides the caret but leaves a selection's highlight.
  send(UIEvent(UINames::kDefocused, TavWString("name")));
  EXPECT_TRUE(caret->isVisible());
  // Collapses the selection, so the rectangle is a caret again, and the next update hides it
  // because the field has no focus.
  m_field.setCaret(1);
  m_field.update(0.016f);
  EXPECT_FALSE(caret->isVisible());
  // Hidden, disabled or read-only fields do not blink.
  focus();
  // The field has the focus here, so read-only alone keeps the caret hidden for the whole 1.5 s.
  m_field.setReadOnly(true);
  for (int i = 0; i < 5; ++i) {
    m_field.update(0.3f);
    EXPECT_FALSE(caret->isVisible());
  }
}

// Read-only blocks input from the user, not from code: the field still takes the focus and
// setCaret still moves the caret.
TEST_F(TextFieldTest, AReadOnlyFieldIgnoresInputButRunsItsHandlers) {
  m_field.setFont(s_font);
  m_field.setText(TavWString("hello"));
  UIEventHandler* handler = new UIEventHandler(&m_field.getEventHandlers());
  handler->m_event = UINames::kStylusDown;
  handler->addCommand(new UICommand(TavWString("pressed"), TavWString(), nullptr));
  m_field.getEventHandlers().addHandler(handler);
  m_field.setReadOnly(true);
  focus();
  EXPECT_TRUE(m_field.isFocused());
  m_field.setCaret(2);
  // At x 1 this click would move the caret away from 2 if it were obeyed.
  stylus(UINames::kStylusDown, 1.0f, 5.0f);
  stylus(UINames::kStylusDrag, 300.0f, 5.0f);
  type(u'x');
  type(8, kKeyBackspace);
  type(0, kKeyLeft);
  EXPECT_EQ(text(), "hello");
  EXPECT_EQ(m_field.getCaret(), 2);
  EXPECT_FALSE(m_field.hasSelection());
  // The command comes from the one stylus press. No text event joins it, since nothing was edited.
  EXPECT_EQ(events(), Lines{"command:pressed@()"});
}

TEST_F(TextFieldTest, AttributesFontColourAndHitRectangle) {
  uitest::FontResourceScope fonts;
  GxFont* sans = fonts.font();
  ASSERT_NE(sans, nullptr);
  EXPECT_TRUE(set("position", "10,20"));
  EXPECT_TRUE(set("lineWidth", "150"));
  EXPECT_TRUE(set("textFont", "Sans"));
  EXPECT_EQ(m_field.getFont(), sans);
  EXPECT_EQ(m_field.getTextBefore()->getFont(), sans);
  const TavRect& rect = m_field.getFieldRect();
  EXPECT_FLOAT_EQ(rect.width, 150.0f);
  // The height follows the font, so setting "textFont" is what makes the field clickable.
  EXPECT_FLOAT_EQ(rect.height, sans->getLineHeight());
  EXPECT_TRUE(m_field.isPointInside(TavVector2D(11.0f, 21.0f)));
  EXPECT_FALSE(m_field.isPointInside(TavVector2D(10.0f, 21.0f)));  // strict bounds
  // The right edge is at 10 + 150 = 160.
  EXPECT_FALSE(m_field.isPointInside(TavVector2D(161.0f, 21.0f)));
  set("enabled", "false");
  EXPECT_FALSE(m_field.isPointInside(TavVector2D(11.0f, 21.0f)));
  set("enabled", "true");
  set("textVisible", "false");
  EXPECT_FALSE(m_field.isVisible());
  // Hiding the field must reach its separate text pieces too, or they would still be drawn.
  EXPECT_FALSE(m_field.getTextAfter()->isVisible());
  EXPECT_FALSE(m_field.isPointInside(TavVector2D(11.0f, 21.0f)));
  set("textVisible", "true");

  set("text", "\xC3\xA9t\xC3\xA9");  // "été", as written
  EXPECT_EQ(text(), "\xC3\xA9t\xC3\xA9");
  EXPECT_FLOAT_EQ(m_field.getCharWidths()[0], sans->getCharAdvance(0x00E9));
  set("length", "7");
  EXPECT_EQ(m_field.getMaxLength(), 7);
  set("textColor", "300,-1,7.9,128");  // truncated, then the low 8 bits
  // 300 - 256 = 44, -1 wraps to 255, and 7.9 is cut to 7.
  EXPECT_EQ(m_field.getColor(), TavColour(44, 255, 7, 128));
  set("textColor", "1,2");  // neither three nor four numbers
  EXPECT_EQ(m_field.getColor(), TavColour(44, 255, 7, 128));
  set("color", "9,8,7,6");  // the actor's colour is the text's
  EXPECT_EQ(m_field.getTextColor(), TavColour(9, 8, 7, 6));
  // Inverted as before, 255 - 9 = 246 and so on, but the alpha is neither inverted nor taken from
  // the 6.
  EXPECT_EQ(m_field.getTextSelected()->getColor(), TavColour(246, 247, 248, 255));

  // An unknown font: none, and no hit rectangle change.
  set("textFont", "Nope");
  EXPECT_EQ(m_field.getFont(), nullptr);
  EXPECT_EQ(m_field.getTextBefore()->getFont(), nullptr);
  // Losing the font keeps one entry for each of the three characters.
  EXPECT_EQ(m_field.getCharWidths().size(), 3u);
}

TEST_F(TextFieldTest, TheWriterGivesTheClassAndTheTextAttributes) {
  m_field.setUIPosition(TavVector2D(5.0f, 6.0f));
  XmlTreeWriter empty;
  m_field.serialize(empty);
  // Text attributes that were not set are left out. The field is focusable from the start, which a
  // plain actor is not.
  EXPECT_EQ(empty.text(),
            "<UIActor class=\"UIActorTextField\" id=\"name\" position=\"5.00,6.00\" translate=\"0.00,0.00\" "
            "scale=\"1.00,1.00\" rotateCenter=\"0.00,0.00\" focusable=\"true\" visible=\"true\" enabled=\"true\" />\n");
  set("textFont", "Missing");
  set("lineWidth", "120.5");
  set("length", "12");
  set("textFlags", "3");
  set("textColor", "1,2,3");
  set("text", "Zo\xC3\xA9");
  m_field.insertText(TavWString("typed"));  // not written: "text" is what was set
  XmlTreeWriter writer;
  m_field.serialize(writer);
  EXPECT_TRUE(writer.balanced());
  // The font's name is written although no such font was found, so the setting survives saving.
  // The colour gains its alpha of 255, and "textFlags", which the field does not know, is kept as
  // a UIAttribute child.
  EXPECT_EQ(writer.text(),
            "<UIActor class=\"UIActorTextField\" id=\"name\" position=\"5.00,6.00\" translate=\"0.00,0.00\" "
            "scale=\"1.00,1.00\" rotateCenter=\"0.00,0.00\" focusable=\"true\" visible=\"true\" enabled=\"true\" "
            "text=\"Zo\xC3\xA9\" textColor=\"1,2,3,255\" textFont=\"Missing\" lineWidth=\"120.500000\" length=\"12\">\n"
            "<UIAttribute name=\"textFlags\" value=\"3\" />\n"
            "</UIActor>\n");
}

TEST_F(TextFieldTest, LayerOrderCaretBelowTheTextAndRemoval) {
  UILayer layer;
  UIActorTextField* field = new UIActorTextField();
  ASSERT_TRUE(layer.addActor(field, TavWString("field")));
  const GxLayer2D::ActorList& actors = layer.getLayer2D()->getActors();
  std::vector<GxActor2D*> order;
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) order.push_back(n->value);
  // The list begins with the caret rectangle, so a selection's block lies under the letters drawn
  // on it.
  const std::vector<GxActor2D*> expected = {field->getCaretRect(), field->getTextSelected(), field->getTextAfter(),
                                            field->getTextBefore()};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(field->getGxActor2D(), field->getCaretRect());
  EXPECT_EQ(field->getUIActorType(), UIActor::kTypeText);
  EXPECT_STREQ(field->getClassName(), "UIActorTextField");
  EXPECT_EQ(field->getClassID(), hashString("UIActorTextField"));
  // Removing the field takes all four pieces out of the layer. From then on the layer no longer
  // holds it, and the test has to delete it.
  ASSERT_TRUE(layer.removeActor(field));
  EXPECT_TRUE(actors.isEmpty());
  EXPECT_EQ(field->getCaretRect()->getLayer(), nullptr);
  delete field;
}

TEST_F(TextFieldTest, ResetForgetsTheTextAndAnnouncesIt) {
  set("textFont", "Missing");
  set("text", "abc");
  // Takes away the "textChanged" from setting the text, leaving only what reset announces.
  events();
  m_field.reset();
  EXPECT_EQ(text(), "");
  EXPECT_EQ(events(), Lines{kCleared});
  XmlTreeWriter writer;
  m_field.serialize(writer);
  // Finding no "text" rules out both the text and the font name. The search is case-sensitive, so
  // the "Text" in the class name does not match.
  EXPECT_EQ(writer.text().find("text"), std::string::npos);
}

TEST_F(TextFieldTest, ANullAttributeIsAProgrammingError) {
  AssertCapture asserts;
  EXPECT_FALSE(m_field.setAttribute(nullptr));
  // Exactly one failure: the field returns after its own check, without passing the null on to
  // UIActor::setAttribute, which would report it again.
  ASSERT_EQ(asserts.failures().size(), 1u);
  EXPECT_EQ(asserts.failures()[0].message, "NULL pointer passet to UIActorTextField::setAttribute");
}

}  // namespace
