#include "game/framework/LanguageFolder.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"

namespace {

// Letters and digits (ASCII) only, at most a short name.
bool isPlainCode(const TavWString& code) {
  constexpr uint32_t kMaxCodeLength = 16;
  if (code.isEmptyString() || code.length() > kMaxCodeLength) return false;
  for (uint32_t i = 0; i < code.length(); ++i) {
    const uint16_t c = code.charAt(i);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

bool isShipped(const TavWString& code) {
  IODir dir;
  return dir.open(TavWString("Loc/") + code);
}

}  // namespace

TavWString resolveLanguageCode(const TavWString& code) {
  if (code.isEmptyString()) return TavWString(kDefaultLanguage);
  if (isPlainCode(code) && isShipped(code)) return code;
  TAV_LOG_AT("ERROR: Language \"%s\" is not one of the shipped languages; using \"%s\"", TavWStringToChar(code).c_str(),
          kDefaultLanguage);
  return TavWString(kDefaultLanguage);
}

TavWString getLanguageFolder(const TavWString& code) { return TavWString("Loc/") + resolveLanguageCode(code) + "/"; }
