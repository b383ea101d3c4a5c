#pragma once
#include "engine/core/object/Manager.h"
#include "engine/files/IOFile.h"

// The file layer as a manager object: it has no state of its own.
class FileManager : public Manager {
public:
  TAV_CLASS_NAME(FileManager)

  // Created on first use in the General heap and added to the EventManager's update list.
  static FileManager* getInstance();
  static FileManager* peekInstance();
  // Takes the manager off the update list and deletes it.
  static void destroyInstance();

  // A new open IOFile, or null (the caller deletes it).
  IOFile* openFile(const TavWString& path, uint8_t mode);
  // A new open IODir, or null (the caller deletes it).
  IODir* openDir(const TavWString& path);
};
