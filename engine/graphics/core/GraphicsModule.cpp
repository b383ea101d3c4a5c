#include "engine/graphics/core/GraphicsModule.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/image/GxAtlasResource.h"
#include "engine/graphics/image/GxImageResource.h"

namespace {

UIClassesHook s_registerUIClasses = nullptr;
UIClassesHook s_unregisterUIClasses = nullptr;

// A factory of class T under its class ID, unless one is registered (a factory that outlives the
// module's shut-down is still there when the module starts again).
template <class T>
void registerFactory() {
  if (FactoryManager::getInstance()->getClassFactory(T::staticClassID())) return;
  // The factory registers itself; the registry's holder owns it from then on.
  new (std::nothrow) ClassFactoryInstance<T>(T::staticClassID());
}

}  // namespace

void setUIClassHooks(UIClassesHook registerUIClasses, UIClassesHook unregisterUIClasses) {
  s_registerUIClasses = registerUIClasses;
  s_unregisterUIClasses = unregisterUIClasses;
}

void registerGraphicsResourceTypes() {
  registerFactory<GeomResource>();
  GeomResource::registerType();
  // Font resources register here when they come.
  registerFactory<GxImageResource>();
  GxImageResource::registerTypes();
  // STAND-IN until the sprite resource comes: sprite files load as their bytes.
  registerFactory<RawSpriteResource>();
  ResourceManager::getInstance()->addResourceType(RawSpriteResource::staticClassID(), TavWString("sprite"));
  registerFactory<GxAtlasResource>();
  GxAtlasResource::registerType();
  if (s_registerUIClasses) s_registerUIClasses();
  GraphicsManager::setResourceTextureAccessor(&imageResourceTexture);
  GraphicsManager::getInstance()->setClearColor(TavColour::fromRGBA(0));
}

void unregisterGraphicsResourceTypes() {
  if (s_unregisterUIClasses) s_unregisterUIClasses();
  unregisterClassFactory(RawSpriteResource::staticClassID());
  unregisterClassFactory(GxImageResource::staticClassID());
  GraphicsManager::setResourceTextureAccessor(nullptr);
}

void restoreImageTextures() {
  ResourceManager* manager = ResourceManager::peekInstance();
  if (!manager) return;
  TavList<TavResource*> images;
  manager->getImageResources(images);
  for (auto* node = images.begin(); node != images.end(); node = images.next(node)) {
    if (GxImageResource* image = dynamic_cast<GxImageResource*>(node->value)) image->restoreTexture();
  }
}
