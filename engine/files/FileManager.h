#pragma once
#include "engine/core/object/Manager.h"
#include "engine/files/IOFile.h"
#include "engine/kernel/EventManager.h"

// The file layer as a manager object: it has no state of its own. A singleton made on the
// General heap (null when that fails) and held by the EventManager's update list.
class FileManager : public Manager, public UpdatedSingleton<FileManager, kHeapGeneral, true> {
public:
  TAV_CLASS_NAME(FileManager)

  // A new open IOFile, or null (the caller deletes it).
  IOFile* openFile(const TavWString& path, uint8_t mode);
  // A new open IODir, or null (the caller deletes it).
  IODir* openDir(const TavWString& path);
};
