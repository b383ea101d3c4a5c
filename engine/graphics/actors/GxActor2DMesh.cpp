/*
 * Draws the mesh through the graphics manager, or nothing while hidden or without one.
 */
#include "engine/graphics/actors/GxActor2DMesh.h"

#include "engine/graphics/core/GraphicsManager.h"

void GxActor2DMesh::render() {
  if (!isVisible() || !m_pMesh) return;
  TavMatrix2D world;
  getWorldMatrix(world);
  GraphicsManager::getInstance()->drawMesh(m_pMesh, world, getColor());
}
