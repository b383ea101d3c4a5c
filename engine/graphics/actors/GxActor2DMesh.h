#pragma once
#include "engine/graphics/actors/GxActor2D.h"

class GxMesh;

// A 2D actor that draws a mesh (not owned) with its world matrix as the model-view matrix
// (GraphicsManager::drawMesh). The mesh's own materials set the texturing; the actor's colour is
// not applied. update is empty.
//
// A skinned mesh drawn through GraphicsManager::drawSkinnedMesh may take its positions and
// normals from deformed buffers that the skinning code fills (not owned; three floats a vertex,
// one for each vertex of the mesh's position attribute), in place of the mesh's own.
class GxActor2DMesh : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DMesh)

  GxActor2DMesh() : m_pMesh(nullptr), m_pDeformedPositions(nullptr), m_pDeformedNormals(nullptr) {}
  explicit GxActor2DMesh(GxMesh* mesh) : m_pMesh(mesh), m_pDeformedPositions(nullptr), m_pDeformedNormals(nullptr) {}

  // Forgets the mesh and nothing else: the actor keeps its layer and its attributes.
  void reset() override { m_pMesh = nullptr; }
  void update(float dt) override { (void)dt; }
  void render() override;

  void setMesh(GxMesh* mesh) { m_pMesh = mesh; }
  GxMesh* getMesh() const { return m_pMesh; }

  // Null for either: the mesh's own.
  void setDeformedBuffers(const float* positions, const float* normals) {
    m_pDeformedPositions = positions;
    m_pDeformedNormals = normals;
  }
  const float* getDeformedPositions() const { return m_pDeformedPositions; }
  const float* getDeformedNormals() const { return m_pDeformedNormals; }

private:
  GxMesh* m_pMesh;
  const float* m_pDeformedPositions;  // not owned
  const float* m_pDeformedNormals;    // not owned
};
