#pragma once
// A wide engine text as UTF-8, for the panes tests' comparisons and messages.
#include <string>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"

inline std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }
