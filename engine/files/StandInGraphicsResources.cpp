/*
 * Lets ResourceManager::assignData build resources for image, sprite and atlas files by giving
 * each class ID a factory and each extension a class ID. Registration goes through the
 * ResourceManager singleton, which has to be available by then.
 */
#include "engine/files/StandInGraphicsResources.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"

// STAND-IN registration until the graphics module's registerGraphicsResourceTypes exists.

const char* const kImageExtensions[16] = {"bmp", "cur", "gif", "ico", "jpg", "lbm", "pcx", "pgm",
                                          "png", "pnm", "tif", "xcf", "xpm", "xv",  "jp2", "tga"};

void registerStandInGraphicsResourceTypes() {
  ResourceManager* manager = ResourceManager::getInstance();
  new (std::nothrow) ClassFactoryInstance<StandInImageResource>(StandInImageResource::staticClassID());
  // The sixteen extensions share one class ID, so loadPackage's image filter and getImageResources
  // recognise a picture whatever its file format.
  for (const char* extension : kImageExtensions) {
    manager->addResourceType(StandInImageResource::staticClassID(), TavWString(extension));
  }
  new (std::nothrow) ClassFactoryInstance<StandInSpriteResource>(StandInSpriteResource::staticClassID());
  manager->addResourceType(StandInSpriteResource::staticClassID(), TavWString("sprite"));
  new (std::nothrow) ClassFactoryInstance<StandInAtlasResource>(StandInAtlasResource::staticClassID());
  manager->addResourceType(StandInAtlasResource::staticClassID(), TavWString("atlas"));
}

void unregisterStandInGraphicsResourceTypes() {
  // Factories are found by class ID, so registration need not keep their pointers.
  unregisterClassFactory(StandInSpriteResource::staticClassID());
  unregisterClassFactory(StandInImageResource::staticClassID());
  unregisterClassFactory(StandInAtlasResource::staticClassID());
}
