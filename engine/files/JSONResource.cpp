/*
 * Keeps a JOM document in step with the bytes the base class holds: a load replaces it with a
 * fresh parse, an unload drops it. The free functions tie the class and its extensions to the
 * engine's registries.
 */
#include "engine/files/JSONResource.h"

#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"

JSONResource::JSONResource() : m_pDocument(nullptr) {}

JSONResource::~JSONResource() {
  delete m_pDocument;
  m_pDocument = nullptr;
}

bool JSONResource::load(void* data, size_t size) {
  bool loaded = DataResource::load(data, size);
  delete m_pDocument;
  m_pDocument = new JOM();
  // The bytes are read back from the base class, so its load has to come first. A null pointer
  // counts as length zero.
  JOM::StringReader reader(static_cast<const char*>(getData()), getDataSize());
  m_pDocument->parse(reader);
  return loaded;
}

void JSONResource::unload() {
  delete m_pDocument;
  m_pDocument = nullptr;
  DataResource::unload();
}

void registerJSONResourceType() {
  // The factory registers itself; the registry owns it from then on.
  new (std::nothrow) ClassFactoryInstance<JSONResource>(JSONResource::staticClassID());
  ResourceManager* manager = ResourceManager::getInstance();
  manager->addResourceType(JSONResource::staticClassID(), TavWString("json"));
  manager->addResourceType(JSONResource::staticClassID(), TavWString("jsn"));
}

void unregisterJSONResourceType() { unregisterClassFactory(JSONResource::staticClassID()); }
