/*
 * Unlinks a dying actor from its layer; the model data is not deleted.
 */
#include "engine/scene3d/actors/GxActor3DProc.h"

GxActor3DProc::~GxActor3DProc() {
  removeFromLayer();
  m_pModelData = nullptr;
}
