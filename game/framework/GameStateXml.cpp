// GameState: the state XML's texts, the screen's printf-style text over its string table, and the
// UI events the base handles (commands sent as events, popups, forwarding to another screen).
#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/text/SafeFormat.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/text/Utf.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameState.h"

namespace {

// Set while an event is handed to another screen, so that a forwarded event is never forwarded
// again (shared by every screen).
bool g_bForwarding = false;

const char* const kCommandEventPrefix = "command=";

// The length of the longest prefix of text[0, length) that ends on a whole UTF-8 sequence.
size_t wholeUtf8Prefix(const char* text, size_t length) {
  size_t i = length;
  size_t continuation = 0;
  while (i > 0 && continuation < 3 && (static_cast<unsigned char>(text[i - 1]) & 0xC0u) == 0x80u) {
    --i;
    ++continuation;
  }
  if (i == 0) return length;  // no lead byte: the decoder reports the bytes
  const unsigned char lead = static_cast<unsigned char>(text[i - 1]);
  size_t expected;
  if (lead < 0x80u) expected = 1;
  else if ((lead & 0xE0u) == 0xC0u) expected = 2;
  else if ((lead & 0xF0u) == 0xE0u) expected = 3;
  else if ((lead & 0xF8u) == 0xF0u) expected = 4;
  else return length;
  // The last sequence is cut when its lead expects more bytes than follow it.
  return continuation + 1 < expected ? i - 1 : length;
}

}  // namespace

void GameState::applyUIIncludes(const TavWString& path) {
  (void)path;
  const TiXmlElement* element =
      m_pStateXml ? m_pStateXml->getElement(TavWString("UIManager"), TavWString()) : nullptr;
  if (!element) return;
  TAV_ASSERT_MSG(m_pUIManager, "m_pUIManager is NULL");
  if (m_pUIManager) UILoader::reloadTexts(m_pStateXml, element, m_pUIManager);
}

const TavWString& GameState::formatString(const TavWString& key, std::initializer_list<int64_t> args) {
  m_textBuffer = TavWString();
  TavWString format;
  StringManager* strings = StringManager::peekInstance();
  if (key.startsWith(TavWString("$"))) {
    format = key;
  } else if (strings && strings->findString(key)) {
    // The language's string tables win, so a screen's formats follow the player's language; the
    // state XML's own table is the fallback of a data folder without them.
    strings->getString(key, format);
  } else {
    TAV_ASSERT_MSG(m_stringTable, "String Table should not be null");
    if (!m_stringTable) return m_textBuffer;
    const UIAttribute* text = m_stringTable->getAttribute(key);
    if (!text) {
      logMessage("WARNING: GameState: The string table of \"%s\" has no key \"%s\" - Empty text",
                 TavWStringToChar(m_name).c_str(), TavWStringToChar(key).c_str());
      return m_textBuffer;
    }
    format = text->m_value;
  }
  // kTextBufferUnits - 1 units take at most three UTF-8 bytes each; the output buffer is larger
  // so that the cut below is made on units, not bytes.
  char out[kTextBufferUnits * 4];
  const SafeFormatResult result = formatSafe(out, sizeof(out), TavWStringToChar(format).c_str(), args.begin(), args.size());
  if (!result.ok) {
    logMessage("WARNING: GameState: Text \"%s\" of \"%s\" holds a conversion it cannot fill - Left as written",
               TavWStringToChar(format).c_str(), TavWStringToChar(key).c_str());
  }
  size_t length = result.length;
  if (result.truncated) length = wholeUtf8Prefix(out, length);
  TavWString text(out, length);
  uint32_t units = text.length();
  if (units > kTextBufferUnits - 1) {
    units = kTextBufferUnits - 1;
    if (isHighSurrogate(text.charAt(units - 1))) --units;
    text = TavWString(text.units(), units);
  }
  m_textBuffer = text;
  return m_textBuffer;
}

void GameState::onUIEvent(UIEvent* event) {
  if (!event) return;
  const TavWString& name = event->m_event;
  if (name.startsWith(TavWString(kCommandEventPrefix))) {
    // "command=NAME,PARAM,...": further items are ignored.
    const TavWString body = name.substring(static_cast<int32_t>(std::strlen(kCommandEventPrefix)));
    const TavWString commandName = body.getField(0, ',');
    const bool hasParam = body.countFields(',') > 1;
    TavWStringToChar param(hasParam ? body.getField(1, ',') : TavWString());
    UICommand command(commandName, event->m_target, hasParam ? param.c_str() : nullptr);
    onUICommand(&command);
    return;
  }
  if (name == "fadeOutPopup") {
    hideTooltip();
    animateLayer(m_pPopupLayer, TavWString("fadeOut"));
    return;
  }
  if (name == "removePopup") {
    showTooltipAtStylus();
    hidePopupLayer();
    return;
  }
  if (event->m_target.isEmptyString() || g_bForwarding) return;
  GameManager* manager = GameManager::peekInstance();
  GameState* other = manager ? manager->findStateByName(event->m_target) : nullptr;
  if (!other) return;
  UIEvent copy(*event);
  g_bForwarding = true;
  other->onUIEvent(&copy);
  g_bForwarding = false;
}
