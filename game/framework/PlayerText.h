#pragma once
// The texts of the boxes the game shows beside its screens (a failed save, a screen that cannot
// be built): taken from the string tables of the player's language when they are loaded, and in
// English before they are (a box may come first), UTF-8. Markers such as "<folder>" in a text
// stand for what they name and are replaced by the caller.
//
// Before the player has chosen a language, a box about the profile speaks every shipped language,
// as the language question does ("Language / Sprache"): each language's texts are then read from
// its own string table file (LanguageTexts), which the resource manager has not loaded.
#include <functional>
#include <map>
#include <string>

#include "engine/core/text/TavWString.h"

// The loaded string tables' text of key, else english.
std::string playerText(const char* key, const char* english);

// A source of the player's texts: the text of key, else the fallback given.
using PlayerTextSource = std::function<std::string(const char* key, const char* fallback)>;

// One string table file read on its own, as the game's tables read it: the first entry of each
// key counts, a backslash-"n" pair is a line break. Empty when the file cannot be read or parsed
// (data is outside input: nothing more is said here; the caller names what it needed).
class LanguageTexts {
public:
  // tableFile: a path the file layer resolves (below the data folder or in its archive).
  explicit LanguageTexts(const TavWString& tableFile);
  bool isEmpty() const { return m_texts.empty(); }
  bool holds(const char* key) const { return m_texts.count(key) != 0; }
  // The text of key, else fallback.
  std::string text(const char* key, const char* fallback) const;

private:
  std::map<std::string, std::string> m_texts;
};

// text with every marker replaced by value (a value holding the marker is not searched again).
std::string replaceMarker(std::string text, const char* marker, const std::string& value);
