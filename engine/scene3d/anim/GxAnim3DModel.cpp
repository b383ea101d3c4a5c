/*
 * Ties one platform record to each model animation's lifetime; a failed allocation leaves it null.
 */
#include "engine/scene3d/anim/GxAnim3DModel.h"

#include <new>

GxAnim3DModel::GxAnim3DModel() : m_pAnimData(new (std::nothrow) GxModelAnimData()), m_iType(kTypeUnset) {}

GxAnim3DModel::~GxAnim3DModel() { delete m_pAnimData; }

void GxAnim3DModel::reset() { GxAnim::reset(); }
