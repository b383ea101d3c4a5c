#pragma once
// Comma-list readers for UTF-8 texts from data, used by the UI and the game's own loaders.
// Items may be of any length.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

// Appends the comma-separated items, decoded from UTF-8. Null or empty text gives nothing; a
// leading comma gives a leading empty item, two commas in a row an empty item, a trailing
// comma no item. Items are not trimmed.
void parseStringArray(const char* text, TavArray<TavWString>& out);
// The same items, each through stringToFloat.
void parseRealArray(const char* text, TavArray<float>& out);
// Appends the double-quoted items of the text (quotes dropped, text between items skipped)
// until a closing quote is followed directly by CR or LF; returns the index just past that
// line break, or -1 when the text ends first. An item holds at least one character: the search
// for its closing quote starts at its second character.
int32_t parseLineString(const char* text, TavArray<TavWString>& out);
