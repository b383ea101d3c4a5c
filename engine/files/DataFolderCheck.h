#pragma once
#include <cstddef>

// Whether the game can start from its data folder, once the folders are set and the archive
// is mounted: the folder exists, can be read and is not empty; its "default.efs", when there is
// one, can be read and was mounted; and the "Common" package is there (a folder or in the
// archive). False with a message naming what is wrong and where (the whole of it fits in
// capacity bytes, cut if it must be).
bool checkDataFolder(const char* dataPath, char* message, size_t capacity);
