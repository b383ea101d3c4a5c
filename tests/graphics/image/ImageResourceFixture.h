#pragma once
// The graphics fixture with a ResourceManager whose data and cache folders are fresh temporary
// folders, and the graphics module's resource types registered.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/TempDir.h"
#include "tools/images/ImageWriters.h"

class ImageResourceFixture : public GraphicsFixture {
protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    resources = ResourceManager::getInstance();
    resources->setDataPath(TavWString((data.path() + "/").c_str()));
    resources->setCachePath(TavWString((cache.path() + "/").c_str()));
    registerGraphicsResourceTypes();
  }
  void TearDown() override {
    unregisterGraphicsResourceTypes();
    ResourceManager::destroyInstance();
    GraphicsFixture::TearDown();
  }

  // Writes a data file below the data folder.
  void writeData(const std::string& relative, const imagewriters::Bytes& bytes) const {
    data.write(relative, std::string(bytes.begin(), bytes.end()));
  }
  // The names in the cache folder, sorted.
  std::vector<std::string> cacheFiles() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(cache.path().c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  template <class T>
  T* resource(const char* resID) {
    return dynamic_cast<T*>(resources->getResource(TavWString(resID)));
  }

  TempDir data;
  TempDir cache;
  ResourceManager* resources = nullptr;
};
