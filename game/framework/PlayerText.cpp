/*
 * Finds the texts shown to the player and falls back to the caller's own wording when a key is not
 * found. The key is looked up either in the loaded string tables or in one table file parsed into
 * a map.
 */
#include "game/framework/PlayerText.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/StringManager.h"

std::string playerText(const char* key, const char* english) {
  TavWString text;
  StringManager* strings = StringManager::peekInstance();
  if (strings && strings->getString(TavWString(key), text)) return TavWStringToChar(text).c_str();
  return english;
}

LanguageTexts::LanguageTexts(const TavWString& tableFile) {
  size_t size = 0;
  void* bytes = readWholeFile(tableFile, size);
  if (!bytes) return;
  // Copied before the buffer is freed; the string also supplies the closing 0 that Parse needs.
  const std::string xml(static_cast<const char*>(bytes), size);
  memoryFree(bytes);
  TiXmlDocument document;
  document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  // Entries are taken from the root's first child element only.
  const TiXmlElement* table = root ? root->FirstChildElement() : nullptr;
  for (const TiXmlElement* e = table ? table->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
    const char* id = e->Attribute("id");
    const char* text = e->Attribute("text");
    if (!id || !text || m_texts.count(id)) continue;  // the first entry of a key counts
    std::string& into = m_texts[id];
    for (const char* c = text; *c; ++c) {
      // A backslash at the very end is kept, since c[1] is then the closing 0.
      if (c[0] == '\\' && c[1] == 'n') {
        into.push_back('\n');
        ++c;
      } else {
        into.push_back(*c);
      }
    }
  }
}

std::string LanguageTexts::text(const char* key, const char* fallback) const {
  const auto found = m_texts.find(key);
  return found != m_texts.end() ? found->second : std::string(fallback);
}

std::string replaceMarker(std::string text, const char* marker, const std::string& value) {
  const size_t length = std::strlen(marker);
  // The search resumes behind the inserted value, so a value containing the marker cannot loop.
  // The marker must not be empty, as that matches everywhere.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, length, value);
  }
  return text;
}
