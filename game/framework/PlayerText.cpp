#include "game/framework/PlayerText.h"

#include <cstring>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/StringManager.h"

std::string playerText(const char* key, const char* english) {
  TavWString text;
  StringManager* strings = StringManager::peekInstance();
  if (strings && strings->getString(TavWString(key), text)) return TavWStringToChar(text).c_str();
  return english;
}

std::string replaceMarker(std::string text, const char* marker, const std::string& value) {
  const size_t length = std::strlen(marker);
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, length, value);
  }
  return text;
}
