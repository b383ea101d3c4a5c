/*
 * Opens files and folders as new heap objects; a failed open deletes the object, so callers get
 * either an open one or null.
 */
#include "engine/files/FileManager.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/kernel/EventManager.h"

IOFile* FileManager::openFile(const TavWString& path, uint8_t mode) {
  IOFile* file = new (std::nothrow) IOFile();
  if (file && !file->open(path, mode)) {
    delete file;
    file = nullptr;
  }
  return file;
}

IODir* FileManager::openDir(const TavWString& path) {
  IODir* dir = new (std::nothrow) IODir();
  if (dir && !dir->open(path)) {
    delete dir;
    dir = nullptr;
  }
  return dir;
}
