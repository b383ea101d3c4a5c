/*
 * Ties the image, sprite and atlas extensions to byte-holding classes in two halves: a factory
 * builds an object for a class ID, and the ResourceManager maps an extension to that ID.
 * ResourceManager::assignData follows the same chain from extension to ID to factory, so a file
 * type loads only while both halves are in place.
 */
#include "engine/files/RawGraphicsResources.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"

const char* const kImageExtensions[16] = {"bmp", "cur", "gif", "ico", "jpg", "lbm", "pcx", "pgm",
                                          "png", "pnm", "tif", "xcf", "xpm", "xv",  "jp2", "tga"};

void registerRawGraphicsResourceTypes() {
  ResourceManager* manager = ResourceManager::getInstance();
  // The pointer is not kept, because the factory registers itself.
  new (std::nothrow) ClassFactoryInstance<RawImageResource>(RawImageResource::staticClassID());
  for (const char* extension : kImageExtensions) {
    manager->addResourceType(RawImageResource::staticClassID(), TavWString(extension));
  }
  new (std::nothrow) ClassFactoryInstance<RawSpriteResource>(RawSpriteResource::staticClassID());
  manager->addResourceType(RawSpriteResource::staticClassID(), TavWString("sprite"));
  new (std::nothrow) ClassFactoryInstance<RawAtlasResource>(RawAtlasResource::staticClassID());
  manager->addResourceType(RawAtlasResource::staticClassID(), TavWString("atlas"));
}

void unregisterRawGraphicsResourceTypes() {
  unregisterClassFactory(RawSpriteResource::staticClassID());
  unregisterClassFactory(RawImageResource::staticClassID());
  unregisterClassFactory(RawAtlasResource::staticClassID());
}
