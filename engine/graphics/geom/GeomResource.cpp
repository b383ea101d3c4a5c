/*
 * Reads a JSON document into a set of meshes that are looked up by name. load parses the bytes
 * held by the DataResource base, makes a GxMesh for each first use of a name, then releases the
 * bytes and keeps the meshes. The meshes belong to this resource until unload or destruction
 * deletes them, so a pointer from getMesh is good only until then.
 */
#include "engine/graphics/geom/GeomResource.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/JOM.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/geom/GxMesh.h"

void GeomResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("geom"));
}

GeomResource::~GeomResource() { deleteMeshes(); }

void GeomResource::deleteMeshes() {
  // The map holds raw pointers, so the meshes are deleted one by one and the map is then cleared
  // to leave no dangling entries.
  for (auto* n = m_meshes.begin(); n != m_meshes.end(); n = m_meshes.next(n)) delete n->value;
  m_meshes.clear();
}

void GeomResource::unload() {
  deleteMeshes();
  m_bLibrary = false;
  DataResource::unload();
}

GxMesh* GeomResource::getMesh(const TavWString& name) const {
  auto* node = m_meshes.find(name);
  return node != m_meshes.end() ? node->value : nullptr;
}

bool GeomResource::load(void* data, size_t size) {
  DataResource::load(data, size);  // owns the bytes from here, freed below whatever happens
  const TavWString resID = getResID();
  const TavWStringToChar where(resID);
  bool read = false;
  {
    // The inner scope ends the document and its reader before the bytes they were given are
    // released.
    JOM doc;
    JOM::StringReader reader(static_cast<const char*>(getData()), getDataSize());
    const JOM::Array* models = nullptr;
    if (!doc.parse(reader) || !doc.getRoot()) {
      TAV_LOG_AT("ERROR: GeomResource: \"%s\" is not a JSON document; no models", where.c_str());
    } else if (!(models = doc.getRoot()->getArray(TavWString("models")))) {
      TAV_LOG_AT("ERROR: GeomResource: \"%s\" has no \"models\" array; no models", where.c_str());
    } else {
      // Finding the array is enough for success: an empty one, or one whose entries are all
      // skipped, still makes load return true.
      read = true;
      const TavWString nameKey("name");
      for (uint32_t i = 0; i < models->size(); ++i) {
        const JOM::Object* model = models->getObject(i);
        // A null entry is handled like one without a name. The string is deleted on both paths
        // past the null test.
        TavWString* name = model ? model->getString(nameKey) : nullptr;
        if (!name) {
          TAV_LOG_AT("WARNING: GeomResource: \"%s\" model %u has no name; skipped", where.c_str(), i);
          continue;
        }
        if (m_meshes.find(*name) != m_meshes.end()) {
          const TavWStringToChar bytes(*name);
          TAV_LOG_AT("WARNING: GeomResource: \"%s\" holds a second model \"%s\"; the first is kept", where.c_str(),
                     bytes.c_str());
          delete name;
          continue;
        }
        m_meshes.insert(new GxMesh(model), *name);
        delete name;
      }
    }
  }
  // The base version is called by name because this class's own unload would delete the meshes
  // just made.
  DataResource::unload();  // the bytes go; the meshes stay
  m_bLibrary = read;
  return read;
}
