#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"

// Base of everything the ResourceManager owns: the level the resource was loaded at, whether its
// post-load step has run, and the registry node that holds it (so the manager can erase it
// without a second lookup). Only the ResourceManager deletes resources.
class TavResource : public TavObject {
public:
  using RegistryNode = TavMapNode<TavResource*, TavWString>;

  TavResource() : m_uLevel(0), m_bPostLoaded(false), m_pRegistryNode(nullptr) {}
  ~TavResource() override {}

  // Runs once after a whole batch of loading (ResourceManager::finishLoading): sprites link
  // their images, fonts are built.
  virtual void postLoad() {}

  void setLevel(uint32_t level) { m_uLevel = level; }
  uint32_t getLevel() const { return m_uLevel; }

  bool isPostLoaded() const { return m_bPostLoaded; }
  void setPostLoaded(bool postLoaded) { m_bPostLoaded = postLoaded; }

  // The node of the ResourceManager's registry that holds this resource.
  void setRegistryNode(RegistryNode* node) { m_pRegistryNode = node; }
  RegistryNode* getRegistryNode() const { return m_pRegistryNode; }

private:
  uint32_t m_uLevel;
  bool m_bPostLoaded;
  RegistryNode* m_pRegistryNode;
};
