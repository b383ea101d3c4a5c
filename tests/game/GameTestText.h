#pragma once
// An engine text as UTF-8, shared by the game tests' support headers.
#include <string>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"

inline std::string narrow(const TavWString& s) { return TavWStringToChar(s).c_str(); }
