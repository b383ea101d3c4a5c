#pragma once
// An on-screen keyboard: a UILayer whose actors are its keys, each a text actor (or button) whose
// id names the key in the key table, and a text actor "KBText" that shows what was typed.
//
// Modes: 0 normal, 1 caps, 2 special (accented letters). Shift applies to the next key only and
// swaps normal and caps (special ignores it). Every key is labelled with the character it types
// in the effective mode; the function keys read "CAPS" ("MAJ" when a language folder is set),
// "SHIFT" and "1/A" or "À", and the first two read nothing in special mode.
//
// Typing: the UI event "action" (which a key's handler raises for the layer, after the press
// that focused the key) types the focused key: "backspace" drops the last character, "capslock",
// "shift" and "special" switch and tell their key "toggle" or "untoggle"; any other key appends
// its label while the typed text is shorter than "maxLength" (a longer label is cut at the
// limit), and a pending shift is released. The typed text always shows in "KBText". Without a
// "KBText" actor nothing is typed.
//
// Activation tells the three toggle keys their state ("untoggle" for a fresh keyboard; mode and
// shift are kept across a deactivation), relabels the keys and continues after whatever
// "KBText" shows.
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/ui/UILayer.h"

class UIActorText;

class UILayerKeyboard : public UILayer {
public:
  TAV_CLASS_NAME(UILayerKeyboard)

  enum Mode : int32_t { kModeNormal = 0, kModeCaps = 1, kModeSpecial = 2 };
  static constexpr int32_t kDefaultMaxLength = 8;
  // Entries of the key table, the end marker (empty name) included.
  static constexpr uint32_t kKeyTableSize = 51;

  // One key: the id of its actor and the character it types in each effective mode.
  struct Key {
    TavWString name;   // empty: the end of the table
    uint16_t normal;   // mode 0
    uint16_t shifted;  // mode 1
    uint16_t special;  // mode 2
    uint16_t unused;   // always 0
  };
  // The key table, made on first use.
  static const Key* getKeyTable();

  UILayerKeyboard();
  ~UILayerKeyboard() override;

  // Forgets the target, then the UILayer reset.
  void reset() override;
  void update(float dt) override { UILayer::update(dt); }
  void setActive(bool active) override;

  // UIObject: "maxLength" here, the rest to UILayer.
  bool setAttribute(UIAttribute* attribute) override;
  // UILayer's handling, then the typing of "action".
  void handleUIEvent(UIEvent* event) override;

  // The typed text, shown in the target when there is one.
  void setTypedText(const TavWString& text);
  const TavWString& getTypedText() const { return m_typed; }
  void setMaxLength(int32_t length) { m_iMaxLength = length; }
  int32_t getMaxLength() const { return m_iMaxLength; }
  int32_t getMode() const { return m_iMode; }
  bool isShiftOn() const { return m_bShift != 0; }
  // The mode the labels show: shift swaps normal and caps.
  int32_t getEffectiveMode() const;
  // Every key of the table the layer holds takes the label of the current mode.
  void refreshKeyLabels();
  // The "KBText" actor found at activation, while it is still in the layer; or null.
  UIActorText* getTarget() const;

private:
  // Queues "toggle" (on) or "untoggle" for the key of that id.
  void tellKey(const TavWString& key, bool on);
  void typeKey(UIActor* key);

  UIActorText* m_pTarget;  // not owned
  TavWString m_typed;
  int32_t m_iMaxLength;
  int32_t m_iMode;
  int32_t m_bShift;  // 0 or 1
};
