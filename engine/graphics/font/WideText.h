#pragma once
#include <string>

#include "engine/core/text/TavWString.h"

// FTGL's wide-character calls take wchar_t text, which is 32 bits here while engine text is
// UTF-16: every such call goes through this conversion. A surrogate pair becomes its one
// character; a lone surrogate becomes U+FFFD.
static_assert(sizeof(wchar_t) == 4, "FTGL's wide calls are fed UTF-32 text");

std::wstring toWideText(const TavWString& text);
