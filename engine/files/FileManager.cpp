#include "engine/files/FileManager.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/kernel/EventManager.h"

namespace {
FileManager* s_instance = nullptr;
}  // namespace

FileManager* FileManager::getInstance() {
  if (!s_instance) {
    SetHeap heap(kHeapGeneral);
    s_instance = new (std::nothrow) FileManager();
    if (s_instance) EventManager::getInstance()->addManager(s_instance);
  }
  return s_instance;
}

FileManager* FileManager::peekInstance() { return s_instance; }

void FileManager::destroyInstance() {
  FileManager* instance = s_instance;
  s_instance = nullptr;
  if (!instance) return;
  EventManager* events = EventManager::peekInstance();
  if (events && events->containsManager(instance)) {
    // Keep it alive through the removal, then delete it ourselves.
    instance->addRef();
    events->removeManager(instance);
    instance->releaseRef();
  }
  delete instance;
}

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
