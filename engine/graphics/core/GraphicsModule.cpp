/*
 * Connects the graphics resource classes to the class factory and the ResourceManager, and refills
 * OpenGL when the context changes. At start-up each resource class gets its factory before its
 * type registration, then the UI hook runs and the GraphicsManager is set up. Shut-down runs the
 * other hook before it removes factories. The two hook pointers are the state shared here, so
 * setUIClassHooks must come before start-up for the UI classes to be registered.
 */
#include "engine/graphics/core/GraphicsModule.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/image/GxAtlasResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/movie/GxMovieTexture.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxRenderedTexture.h"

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

// Only stores the pointers, replacing both at once; nothing is called until the next start-up or
// shut-down, and a null for one hook skips that half alone.
void setUIClassHooks(UIClassesHook registerUIClasses, UIClassesHook unregisterUIClasses) {
  s_registerUIClasses = registerUIClasses;
  s_unregisterUIClasses = unregisterUIClasses;
}

void registerGraphicsResourceTypes() {
  registerFactory<GeomResource>();
  GeomResource::registerType();
  registerFactory<GxFontResource>();
  GxFontResource::registerType();
  registerFactory<GxImageResource>();
  GxImageResource::registerTypes();
  registerFactory<GxSpriteResource>();
  GxSpriteResource::registerType();
  registerFactory<GxAtlasResource>();
  GxAtlasResource::registerType();
  if (s_registerUIClasses) s_registerUIClasses();
  GraphicsManager::setResourceTextureAccessor(&imageResourceTexture);
  GraphicsManager::getInstance()->setClearColor(TavColour::fromRGBA(0));
}

void unregisterGraphicsResourceTypes() {
  if (s_unregisterUIClasses) s_unregisterUIClasses();
  unregisterClassFactory(GxSpriteResource::staticClassID());
  unregisterClassFactory(GxImageResource::staticClassID());
  unregisterClassFactory(GxFontResource::staticClassID());
  // Start-up gave the manager a pointer to imageResourceTexture; null takes it back once the image
  // factory is unregistered.
  GraphicsManager::setResourceTextureAccessor(nullptr);
}

void restoreImageTextures() {
  ResourceManager* manager = ResourceManager::peekInstance();
  if (!manager) return;
  TavList<TavResource*> images;
  manager->getImageResources(images);
  for (auto* node = images.begin(); node != images.end(); node = images.next(node)) {
    // The cast skips a listed resource that is not a GxImageResource, and a null entry too.
    if (GxImageResource* image = dynamic_cast<GxImageResource*>(node->value)) image->restoreTexture();
  }
}

// The cached state goes first, so that the uploads that follow do not rely on bindings noted for
// the old context.
void restoreGraphicsAfterNewContext() {
  // The new context knows nothing of the old one's bindings and enabled arrays.
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->forgetGLState();
  restoreImageTextures();
  GxFontResource::rebuildTextureFonts();
  GxRenderedTexture::recreateAll();
  GxMovieTexture::reuploadAll();
  GxActor2DMovie::reuploadAll();
}
