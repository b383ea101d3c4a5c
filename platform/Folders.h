#pragma once
#include <cstddef>

// The per-user folders the engine keeps its files in, and folder creation.
// Every function writes a NUL-terminated path into out (at most capacity bytes, terminator
// included) and returns false, leaving out empty, when the folder is not known or does not fit.

// The application-data folder: $XDG_DATA_HOME, else $HOME/.local/share (a relative
// $XDG_DATA_HOME is ignored). Created (with its missing parents) with mode 0700.
// No trailing slash.
bool platformGetAppDataFolder(char* out, size_t capacity);

// The per-user temporary folder for caches: $XDG_CACHE_HOME, else $HOME/.cache. Created with
// mode 0700. Ends with a slash, as the engine appends names directly.
bool platformGetCacheFolder(char* out, size_t capacity);

// The working directory, no trailing slash.
bool platformGetWorkingFolder(char* out, size_t capacity);

// Creates one folder with mode 0700. True when the folder exists afterwards (an existing folder
// is fine; an existing file of that name is not).
bool platformCreateFolder(const char* path);

// Creates a folder and its missing parents, each with mode 0700.
bool platformCreateFolders(const char* path);
