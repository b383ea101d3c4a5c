#pragma once
#include "engine/core/text/TavWString.h"

// The three folders the file layer resolves names below, each with its trailing separator:
//   data   the game's own files; a relative name is read below it,
//   user   the player's files (profiles, settings),
//   cache  files the game makes again when they are missing (decoded textures).
// A native path below one of them is opened as given (names from data still must not climb out
// with ".."). All are empty until the shell sets them at start-up (through the ResourceManager's
// path calls, which forward here); clearDataRoots empties them again.
const TavWString& getDataRoot();
const TavWString& getUserRoot();
const TavWString& getCacheRoot();
void setDataRoot(const TavWString& path);
void setUserRoot(const TavWString& path);
void setCacheRoot(const TavWString& path);
void clearDataRoots();
