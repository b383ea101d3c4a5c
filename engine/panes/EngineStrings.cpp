/*
 * Fills a shared table of texts by id from XML and looks them up, putting numbers into a text on
 * request. The loading overloads run once, readStrings turns each entry into a key and a converted
 * text, and getString and formatText only consult the table: they never trigger a load and yield
 * empty text while no table exists. After release a load can run again.
 */
#include "engine/panes/EngineStrings.h"

#include <new>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"

const char* const EngineStrings::kFileName = "Common/Strings.xml";

namespace {
const char* const kGroupTag = "Strings";
const char* const kMenuGroup = "Menu";
const char* const kStringTag = "String";
constexpr uint16_t kBackslash = '\\';
constexpr uint16_t kLetterN = 'n';
constexpr uint16_t kLineBreak = 0x000A;
constexpr uint32_t kVariableCount = 4;
}  // namespace

EngineStrings::Table* EngineStrings::table() {
  if (!s_pTable) s_pTable = new Table();
  return s_pTable;
}

void EngineStrings::release() {
  delete s_pTable;
  s_pTable = nullptr;
  s_bLoaded = false;
}

void EngineStrings::loadStrings(bool hasStateElement) {
  if (s_bLoaded) return;
  const XmlResource* strings = nullptr;
  // Without a State element the null pointer still goes to the other overload, which sets the
  // flag: after loadStrings(false), a later loadStrings(true) returns at once.
  if (hasStateElement) {
    strings = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kFileName)));
  }
  loadStrings(strings);
}

void EngineStrings::loadStrings(const XmlResource* strings) {
  if (s_bLoaded) return;
  table();
  if (strings) {
    // This group is entered before the Menu group, and the first text of an id stays, so it wins
    // over a Menu text with the same id.
    readStrings(strings->getElement(TavWString(kGroupTag), TavWString()));
    const TiXmlElement* menu = strings->getElement(TavWString(kGroupTag), TavWString(kMenuGroup));
    if (menu) {
      readStrings(menu);
    } else {
      logMessage("*** NO <Strings id='Menu'> defined in Strings.xml");
    }
  }
  s_bLoaded = true;
}

void EngineStrings::readStrings(const TiXmlElement* group) {
  if (!group) return;
  Table* strings = table();
  for (const TiXmlElement* entry = group->FirstChildElement(kStringTag); entry;
       entry = entry->NextSiblingElement(kStringTag)) {
    const char* id = entry->Attribute("id");
    const char* raw = entry->Attribute("text");
    if (!id) {
      logMessage("TW: String without an id in Strings.xml skipped");
      continue;
    }
    // A missing text is stored as an empty one; the id then counts as taken and a later entry
    // cannot fill it.
    if (!raw) raw = "";
    logMessage("TW: from Strings.xml:   %s  --> %s", id, raw);
    TavWString text(raw);
    bool found = false;
    convertLineBreaks(text, found);
    const TavWString key(id);
    if (strings->find(key) != strings->end()) {
      logMessage("TW: duplicate string in Strings.xml:   %s  --> %s", id, raw);
      continue;
    }
    // The map takes the value first, then the key. Both are TavWString here, so the compiler would
    // accept them swapped.
    strings->insert(text, key);
  }
}

void EngineStrings::convertLineBreaks(TavWString& text, bool& found) {
  found = false;
  const uint32_t length = text.length();
  if (length < 2) return;
  // One pass: a replacement leaves a line break, which never starts a new pair.
  TavArray<uint16_t> units;
  // The output never outgrows the input, so length units are enough. If the buffer cannot be made,
  // text stays as it was and found is false.
  if (!units.setSize(length)) return;
  uint32_t count = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint16_t unit = text.charAt(i);
    // For the four characters a, backslash, n, b the loop writes a, 0x000A, b and count ends at 3.
    // A backslash before any other character is copied unchanged.
    if (unit == kBackslash && i + 1 < length && text.charAt(i + 1) == kLetterN) {
      if (i == 0) {
        logMessage("TW stringFind returned index 0, and substring(0,0) returned string of length %d from %d length",
                   static_cast<int>(length - 1), static_cast<int>(length));
      }
      units[count++] = kLineBreak;
      found = true;
      ++i;
    } else {
      units[count++] = unit;
    }
  }
  if (found) text.assign(units.data(), count);
}

TavWString EngineStrings::getString(const TavWString& id) {
  if (!s_pTable) return TavWString();
  Table::Node* node = s_pTable->find(id);
  return node != s_pTable->end() ? node->value : TavWString();
}

TavWString EngineStrings::formatText(const TavWString& id, uint32_t value1, uint32_t value2, uint32_t value3,
                                     uint32_t value4) {
  const uint32_t values[kVariableCount] = {value1, value2, value3, value4};
  return fillVariables(getString(id), values);
}

TavWString EngineStrings::fillVariables(TavWString text, const uint32_t values[4]) {
  for (uint32_t n = 1; n <= kVariableCount; ++n) {
    const TavWString number = TavWString::fromUnsigned(n);
    const TavWString variable = TavWString("%{var") + number + "}";
    const int32_t at = text.find(variable);
    // Only the first %{varN} is filled, and when there is none, a %{sN} with the same number stays
    // in the text too.
    if (at < 0) continue;
    const uint32_t value = values[n - 1];
    // With value 3, "%{var1} coin%{s1}" has at = 0 and a variable of 7 characters, which gives "3
    // coin%{s1}". The marker is searched in this new text, found at 6, and the result is "3
    // coins". Value 1 gives "1 coin", value 0 "0 coins".
    text = text.substring(0, at) + TavWString::fromUnsigned(value) +
           text.substring(at + static_cast<int32_t>(variable.length()));
    const TavWString plural = TavWString("%{s") + number + "}";
    const int32_t marker = text.find(plural);
    if (marker < 0) continue;
    text = text.substring(0, marker) + (value == 1 ? TavWString() : TavWString("s")) +
           text.substring(marker + static_cast<int32_t>(plural.length()));
  }
  return text;
}
