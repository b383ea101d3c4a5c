/*
 * Labels the layer's key actors from a fixed table and turns presses into text by reading those
 * labels back. Activation finds the text actor and takes over what it shows; after that each
 * "action" event passes through UILayer's handling and then to typeKey, which edits m_typed or
 * switches mode and shift. A switch must be followed by refreshKeyLabels, because typing appends
 * the label on the key, not the table's character. Without a target found by setActive, the events
 * type nothing.
 */
#include "engine/ui/UILayerKeyboard.h"

#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

namespace {

// The key table as written: actor id, then the normal, shifted and special characters. The
// function keys' labels come from their rules, not from their columns.
struct KeySpec {
  const char* name;
  uint16_t normal, shifted, special;
};
// clang-format off
const KeySpec kKeySpecs[UILayerKeyboard::kKeyTableSize - 1] = {
    {"1", u'1', u'!', 0x00E0},          {"2", u'2', u'@', 0x00E1},          {"3", u'3', u'#', 0x00E2},
    {"4", u'4', u'$', 0x00E4},          {"5", u'5', u'%', 0x00E8},          {"6", u'6', u'^', 0x00E9},
    {"7", u'7', u'&', 0x00EA},          {"8", u'8', u'*', 0x00EB},          {"9", u'9', u'(', 0x00EC},
    {"0", u'0', u')', 0x00ED},          {"minus", u'-', u'_', 0x00EE},      {"equal", u'=', u'+', 0x00EF},
    {"q", u'q', u'Q', 0x00F2},          {"w", u'w', u'W', 0x00F3},          {"e", u'e', u'E', 0x00F4},
    {"r", u'r', u'R', 0x00F6},          {"t", u't', u'T', 0x00E6},          {"y", u'y', u'Y', 0x00F9},
    {"u", u'u', u'U', 0x00FA},          {"i", u'i', u'I', 0x00FB},          {"o", u'o', u'O', 0x00FC},
    {"p", u'p', u'P', 0x00E7},          {"backspace", 0, 0, 0},             {"capslock", 0, 0, 0},
    {"a", u'a', u'A', 0x00F1},          {"s", u's', u'S', 0x00DF},          {"d", u'd', u'D', 0x00C0},
    {"f", u'f', u'F', 0x00C1},          {"g", u'g', u'G', 0x00C2},          {"h", u'h', u'H', 0x00C4},
    {"j", u'j', u'J', 0x00C8},          {"k", u'k', u'K', 0x00C9},          {"l", u'l', u'L', 0x00CA},
    {"shift", 0, 0, 0},                 {"z", u'z', u'Z', 0x00CB},          {"x", u'x', u'X', 0x00CC},
    {"c", u'c', u'C', 0x00CD},          {"v", u'v', u'V', 0x00CE},          {"b", u'b', u'B', 0x00CF},
    {"n", u'n', u'N', 0x00D2},          {"m", u'm', u'M', 0x00D3},          {"comma", u',', u'<', 0x00D4},
    {"period", u'.', u'>', 0x00D6},     {"slash", u'/', u'?', 0x0152},      {"special", 0x00C0, 0x00C0, u'A'},
    {"semicolon", u';', u':', 0x00D9},  {"apostrophe", u'\'', u'"', 0x00DA}, {"space", u' ', u' ', u' '},
    {"lsbracket", u'[', u'{', 0x00DB},  {"rsbracket", u']', u'}', 0x00DC},
};
// clang-format on

// The keyboard's own names.
struct KeyboardNames {
  TavWString target{"KBText"};
  TavWString maxLength{"maxLength"};
  TavWString toggle{"toggle"};
  TavWString untoggle{"untoggle"};
  TavWString backspace{"backspace"};
  TavWString capslock{"capslock"};
  TavWString shift{"shift"};
  TavWString special{"special"};
  TavWString caps{"CAPS"};
  TavWString maj{"MAJ"};
  TavWString shiftLabel{"SHIFT"};
  TavWString specialLabel{"1/A"};
};
const KeyboardNames& names() {
  static const KeyboardNames* made = new KeyboardNames();  // to the end of the process
  return *made;
}

}  // namespace

// Builds the table once, in the initialiser of a function-local static. Callers walk it up to the
// first empty name, so a nameless row in the middle would hide the rows behind it.
const UILayerKeyboard::Key* UILayerKeyboard::getKeyTable() {
  static const Key* table = [] {
    Key* keys = new Key[kKeyTableSize];  // to the end of the process
    for (uint32_t i = 0; i + 1 < kKeyTableSize; ++i) {
      const KeySpec& spec = kKeySpecs[i];
      keys[i] = Key{TavWString(spec.name), spec.normal, spec.shifted, spec.special, 0};
    }
    keys[kKeyTableSize - 1] = Key{TavWString(), 0, 0, 0, 0};
    return keys;
  }();
  return table;
}

UILayerKeyboard::UILayerKeyboard()
    : m_pTarget(nullptr), m_iMaxLength(kDefaultMaxLength), m_iMode(kModeNormal), m_bShift(0) {}

UILayerKeyboard::~UILayerKeyboard() {}

void UILayerKeyboard::reset() {
  // Dropped before the base reset deletes the actors. Mode, shift and the typed text are kept.
  m_pTarget = nullptr;
  UILayer::reset();
}

// The stored mode stays as it is: with capslock and shift both on this gives kModeNormal, and the
// q key reads "q" again.
int32_t UILayerKeyboard::getEffectiveMode() const {
  if (!m_bShift || m_iMode == kModeSpecial) return m_iMode;
  return m_iMode == kModeNormal ? kModeCaps : kModeNormal;
}

UIActorText* UILayerKeyboard::getTarget() const {
  // The actor may have left the layer (and been deleted) since it was found.
  if (!m_pTarget || getActorList().find(m_pTarget) == getActorList().end()) return nullptr;
  return m_pTarget;
}

void UILayerKeyboard::setTypedText(const TavWString& text) {
  m_typed = text;
  if (UIActorText* target = getTarget()) target->getTextActor()->setText(m_typed);
}

void UILayerKeyboard::tellKey(const TavWString& key, bool on) {
  if (UIManager* manager = getUIManager()) manager->sendEvent(UIEvent(on ? names().toggle : names().untoggle, key));
}

void UILayerKeyboard::refreshKeyLabels() {
  const KeyboardNames& n = names();
  const bool special = m_iMode == kModeSpecial;
  const int32_t mode = getEffectiveMode();
  for (const Key* key = getKeyTable(); !key->name.isEmptyString(); ++key) {
    // Backspace keeps the label its actor came with. Keys the layer lacks, or whose actor is not a
    // text actor, are passed over.
    UIActorText* actor = key->name == n.backspace ? nullptr : dynamic_cast<UIActorText*>(findActor(key->name));
    if (!actor) continue;
    TavWString label;
    if (key->name == n.capslock) {
      if (!special) {
        const ResourceManager* resources = ResourceManager::peekInstance();
        label = resources && !resources->getLanguagePath().isEmptyString() ? n.maj : n.caps;
      }
    } else if (key->name == n.shift) {
      if (!special) label = n.shiftLabel;
    } else if (key->name == n.special) {
      label = special ? n.specialLabel : TavWString(uint16_t{0x00C0});
    } else {
      // For the e key: "e" in mode 0, "E" in mode 1, 0x00F4 in mode 2.
      label = TavWString(mode == kModeNormal ? key->normal : mode == kModeCaps ? key->shifted : key->special);
    }
    actor->getTextActor()->setText(label);
  }
}

void UILayerKeyboard::setActive(bool active) {
  UILayer::setActive(active);
  if (!active) return;
  const KeyboardNames& n = names();
  // Mode and shift outlive a deactivation: the toggle keys show them as they are.
  tellKey(n.capslock, m_iMode == kModeCaps);
  tellKey(n.shift, m_bShift != 0);
  tellKey(n.special, m_iMode == kModeSpecial);
  refreshKeyLabels();
  // Looked up anew on each activation, as the actors may have changed. The text is taken over
  // uncut: with a limit of 8 and ten characters shown, nothing can be appended until three are
  // deleted.
  m_pTarget = dynamic_cast<UIActorText*>(findActor(n.target));
  if (m_pTarget) m_typed = m_pTarget->getText();
}

bool UILayerKeyboard::setAttribute(UIAttribute* attribute) {
  if (attribute && attribute->m_name == names().maxLength) {
    m_iMaxLength = attribute->asInt();
    return true;
  }
  return UILayer::setAttribute(attribute);
}

void UILayerKeyboard::handleUIEvent(UIEvent* event) {
  // The base goes first, so the key's own handlers run before it types. The focus is read
  // afterwards: if a handler moved it, the newly focused actor is typed.
  UILayer::handleUIEvent(event);
  if (!event || event->m_event != UINames::kAction || !getTarget()) return;
  if (UIActor* key = getFocusedActor()) typeKey(key);
}

void UILayerKeyboard::typeKey(UIActor* key) {
  const KeyboardNames& n = names();
  const TavWString& id = key->getId();
  if (id == n.backspace) {
    if (!m_typed.isEmptyString()) m_typed = m_typed.substring(0, static_cast<int32_t>(m_typed.length()) - 1);
  } else if (id == n.capslock) {
    // In special mode the key changes nothing and is told "untoggle", since the mode is not caps.
    if (m_iMode != kModeSpecial) m_iMode = m_iMode == kModeNormal ? kModeCaps : kModeNormal;
    tellKey(n.capslock, m_iMode == kModeCaps);
    refreshKeyLabels();
  } else if (id == n.shift) {
    m_bShift = m_bShift ? 0 : 1;
    tellKey(n.shift, m_bShift != 0);
    refreshKeyLabels();
  } else if (id == n.special) {
    // Leaving special goes to normal even when it was entered from caps.
    m_iMode = m_iMode == kModeSpecial ? kModeNormal : kModeSpecial;
    tellKey(n.special, m_iMode == kModeSpecial);
    refreshKeyLabels();
  } else {
    // The label, cut where it would pass the limit.
    const int64_t room = static_cast<int64_t>(m_iMaxLength) - static_cast<int64_t>(m_typed.length());
    UIActorText* text = dynamic_cast<UIActorText*>(key);
    if (room > 0 && text) {
      const TavWString& label = text->getText();
      m_typed += room >= static_cast<int64_t>(label.length()) ? label : label.substring(0, static_cast<int32_t>(room));
    }
    // Released after the label was read: relabelling first would turn a shifted "A" back into "a"
    // before it is typed. It is released even when the limit let nothing through, while backspace,
    // capslock and special leave it pending.
    if (m_bShift) {
      m_bShift = 0;
      tellKey(n.shift, false);
      refreshKeyLabels();
    }
  }
  setTypedText(m_typed);
}
