// The on-screen keyboard layer: labels in the normal, caps and special modes, the one-shot shift,
// the toggle keys' events, typing into "KBText" up to "maxLength", and activation continuing
// after the text "KBText" already shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayerKeyboard.h"
#include "engine/ui/UINames.h"
#include "tests/ui/UITestSupport.h"

namespace {

using Lines = std::vector<std::string>;

class KeyboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_listener.registerWith(&m_manager);
    m_manager.update(0);
    m_keyboard.setUIManager(&m_manager);
    m_keyboard.setId(TavWString("keyboard"));
  }

  UIActorText* addKey(const char* id) {
    UIActorText* key = new UIActorText();
    key->setUIManager(&m_manager);
    key->setFocusable(true);
    EXPECT_TRUE(m_keyboard.addActor(key, TavWString(id)));
    return key;
  }
  // Every key of the table and the target showing the text.
  void build(const char* shown = "") {
    for (const UILayerKeyboard::Key* key = UILayerKeyboard::getKeyTable(); !key->name.isEmptyString(); ++key)
      addKey(utf8(key->name).c_str());
    UIActorText* target = new UIActorText();
    target->setUIManager(&m_manager);
    target->setText(TavWString("$") + TavWString(shown));
    ASSERT_TRUE(m_keyboard.addActor(target, TavWString("KBText")));
  }
  std::string label(const char* id) const {
    UIActorText* key = dynamic_cast<UIActorText*>(m_keyboard.findActor(TavWString(id)));
    return key ? utf8(key->getText()) : "(none)";
  }
  std::string shown() const { return label("KBText"); }
  // A press on the key: it takes the focus, then its handler raises "action" for the layer.
  void press(const char* id) {
    m_keyboard.setFocus(TavWString(id));
    UIEvent action(UINames::kAction, TavWString("keyboard"));
    m_keyboard.handleUIEvent(&action);
  }
  void pressAll(std::initializer_list<const char*> ids) {
    for (const char* id : ids) press(id);
  }
  // The toggle events that reached the listener since the last call.
  Lines toggles() {
    m_manager.update(0);
    Lines out;
    for (const std::string& line : m_listener.log) {
      if (line.find("toggle@") != std::string::npos) out.push_back(line);
    }
    m_listener.log.clear();
    return out;
  }

  TableManager m_manager;
  RecordingListener m_listener;
  UILayerKeyboard m_keyboard;
};

TEST_F(KeyboardTest, TheTableHoldsFiftyKeysAndItsEnd) {
  const UILayerKeyboard::Key* table = UILayerKeyboard::getKeyTable();
  uint32_t count = 0;
  while (!table[count].name.isEmptyString()) ++count;
  EXPECT_EQ(count, 50u);
  EXPECT_EQ(utf8(table[0].name), "1");
  EXPECT_EQ(utf8(table[22].name), "backspace");
  EXPECT_EQ(utf8(table[44].name), "special");
  EXPECT_EQ(table[43].special, 0x0152);  // "slash": Œ
  EXPECT_EQ(utf8(table[49].name), "rsbracket");
  for (uint32_t i = 0; i <= count; ++i) EXPECT_EQ(table[i].unused, 0) << i;
}

TEST_F(KeyboardTest, ActivationLabelsTheKeysAndUntogglesTheToggleKeys) {
  build();
  m_keyboard.setActive(true);
  struct Case {
    const char* key;
    const char* label;
  };
  const Case normal[] = {{"1", "1"},     {"e", "e"},           {"minus", "-"},     {"apostrophe", "'"},
                         {"space", " "}, {"capslock", "CAPS"}, {"shift", "SHIFT"}, {"special", "\xC3\x80"}};
  for (const Case& c : normal) EXPECT_EQ(label(c.key), c.label) << c.key;
  EXPECT_EQ(toggles(), (Lines{"event:untoggle@capslock", "event:untoggle@shift", "event:untoggle@special"}));

  press("special");
  const Case special[] = {{"1", "\xC3\xA0"}, {"e", "\xC3\xB4"}, {"slash", "\xC5\x92"}, {"special", "1/A"},
                          {"capslock", ""},  {"shift", ""},     {"space", " "}};
  for (const Case& c : special) EXPECT_EQ(label(c.key), c.label) << c.key;
  EXPECT_EQ(toggles(), Lines{"event:toggle@special"});
  // Shift does not reach the special column.
  press("shift");
  EXPECT_EQ(label("e"), "\xC3\xB4");
  press("e");
  EXPECT_EQ(shown(), "\xC3\xB4");
}

TEST_F(KeyboardTest, ShiftTypesOneCapitalAndCapsWithShiftTypesLowerCase) {
  build();
  m_keyboard.setActive(true);
  toggles();
  pressAll({"shift", "a", "a"});
  EXPECT_EQ(shown(), "Aa");
  EXPECT_FALSE(m_keyboard.isShiftOn());
  EXPECT_EQ(toggles(), (Lines{"event:toggle@shift", "event:untoggle@shift"}));

  pressAll({"capslock", "a", "a"});
  EXPECT_EQ(shown(), "AaAA");
  EXPECT_EQ(m_keyboard.getMode(), UILayerKeyboard::kModeCaps);
  EXPECT_EQ(label("a"), "A");
  pressAll({"shift", "a"});
  EXPECT_EQ(shown(), "AaAAa");
  EXPECT_EQ(label("a"), "A");  // shift gone, caps still on
  EXPECT_EQ(toggles(), (Lines{"event:toggle@capslock", "event:toggle@shift", "event:untoggle@shift"}));
  press("capslock");
  EXPECT_EQ(m_keyboard.getMode(), UILayerKeyboard::kModeNormal);
  EXPECT_EQ(toggles(), Lines{"event:untoggle@capslock"});
}

TEST_F(KeyboardTest, TheLimitStopsTypingButStillReleasesAPendingShift) {
  build();
  UIAttribute limit(TavWString("maxLength"), TavWString("3"));
  EXPECT_TRUE(m_keyboard.setAttribute(&limit));
  EXPECT_EQ(m_keyboard.getMaxLength(), 3);
  m_keyboard.setActive(true);
  pressAll({"a", "b", "c"});
  toggles();
  pressAll({"shift", "d"});
  EXPECT_EQ(shown(), "abc");
  EXPECT_FALSE(m_keyboard.isShiftOn());
  EXPECT_EQ(label("d"), "d");
  EXPECT_EQ(toggles(), (Lines{"event:toggle@shift", "event:untoggle@shift"}));
  // Backspace makes room again; on an empty text it does nothing and says nothing.
  pressAll({"backspace", "backspace", "backspace", "backspace"});
  EXPECT_EQ(shown(), "");
  EXPECT_TRUE(toggles().empty());
  EXPECT_EQ(label("backspace"), "");  // never relabelled
}

TEST_F(KeyboardTest, TypingContinuesAfterTheTextKBTextShows) {
  build("Wen");
  m_keyboard.setActive(true);
  EXPECT_EQ(utf8(m_keyboard.getTypedText()), "Wen");
  pressAll({"d", "y"});
  EXPECT_EQ(shown(), "Wendy");
  // Mode and shift stay across a deactivation; the labels follow them at the next activation.
  pressAll({"capslock", "shift"});
  toggles();
  m_keyboard.setActive(false);
  m_keyboard.setActive(true);
  EXPECT_EQ(m_keyboard.getMode(), UILayerKeyboard::kModeCaps);
  EXPECT_TRUE(m_keyboard.isShiftOn());
  EXPECT_EQ(label("q"), "q");
  // The toggle keys show the state that was kept.
  EXPECT_EQ(toggles(), (Lines{"event:toggle@capslock", "event:toggle@shift", "event:untoggle@special"}));
  EXPECT_EQ(shown(), "Wendy");
}

TEST_F(KeyboardTest, CapsReadsMAJWhenALanguageFolderIsSet) {
  build();
  ResourceManager::getInstance()->setLanguagePath(TavWString("Loc/fr/"));
  m_keyboard.setActive(true);
  EXPECT_EQ(label("capslock"), "MAJ");
  ResourceManager::getInstance()->setLanguagePath(TavWString());
  m_keyboard.refreshKeyLabels();
  EXPECT_EQ(label("capslock"), "CAPS");
}

TEST_F(KeyboardTest, WithoutKBTextNothingIsTyped) {
  addKey("a");
  addKey("shift");
  m_keyboard.setActive(true);
  pressAll({"shift", "a"});
  EXPECT_EQ(utf8(m_keyboard.getTypedText()), "");
  EXPECT_FALSE(m_keyboard.isShiftOn());
  EXPECT_EQ(label("a"), "a");  // still labelled
}

TEST_F(KeyboardTest, AKeyOutsideTheTableTypesItsOwnTextCutAtTheLimit) {
  build();
  UIActorText* smile = addKey("smile");
  smile->setText(TavWString("$:-)"));
  m_keyboard.setMaxLength(4);
  m_keyboard.setActive(true);
  pressAll({"x", "x", "smile"});
  EXPECT_EQ(shown(), "xx:-");
  EXPECT_EQ(utf8(m_keyboard.getTypedText()), "xx:-");
  // A forgotten target (reset) is found again at the next activation.
  m_keyboard.reset();
  EXPECT_EQ(m_keyboard.getTarget(), nullptr);
}

}  // namespace
