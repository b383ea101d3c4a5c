/*
 * Makes and frees the empty name that model actors share.
 */
#include "engine/scene3d/Scene3DModule.h"

#include "engine/scene3d/actors/GxActor3DModel.h"

void initScene3DModule() { GxActor3DModel::init(); }

void shutdownScene3DModule() { GxActor3DModel::shutdown(); }
