#include "engine/graphics/geom/GeomResource.h"

#include "engine/files/ResourceManager.h"

void GeomResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("geom"));
}
