#pragma once
#include "engine/graphics/actors/GxActor2D.h"

class GxMesh;

// A 2D actor that draws a mesh (not owned) with its world matrix as the model-view matrix
// (GraphicsManager::drawMesh). The mesh's own materials set the texturing; the actor's colour is
// not applied. update is empty.
class GxActor2DMesh : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DMesh)

  GxActor2DMesh() : m_pMesh(nullptr) {}
  explicit GxActor2DMesh(GxMesh* mesh) : m_pMesh(mesh) {}

  // Forgets the mesh and nothing else: the actor keeps its layer and its attributes.
  void reset() override { m_pMesh = nullptr; }
  void update(float dt) override { (void)dt; }
  void render() override;

  void setMesh(GxMesh* mesh) { m_pMesh = mesh; }
  GxMesh* getMesh() const { return m_pMesh; }

private:
  GxMesh* m_pMesh;
};
