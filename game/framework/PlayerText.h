#pragma once
// The texts of the boxes the game shows beside its screens (a failed save, a screen that cannot
// be built): taken from the string tables of the player's language when they are loaded, and in
// English before they are (a box may come first), UTF-8. Markers such as "<folder>" in a text
// stand for what they name and are replaced by the caller.
#include <string>

// The loaded string tables' text of key, else english.
std::string playerText(const char* key, const char* english);

// text with every marker replaced by value (a value holding the marker is not searched again).
std::string replaceMarker(std::string text, const char* marker, const std::string& value);
