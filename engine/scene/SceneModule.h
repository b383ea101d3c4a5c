#pragma once
#include <cstddef>

// The scene subsystem's start-up.
//
// The common module's classes: the generic actors, cameras and controllers that state XML
// names by "class". registerCommonClasses gives each a factory, in this order: "ActorBase",
// "ActorBase2D", "ActorBiped", "ActorScript", "CameraBase", "CameraFollow", "ControllerBase",
// "ControllerBiped" (a factory that cannot be allocated is skipped). unregisterCommonClasses
// removes them again, the controllers before the cameras. initCommonModule
// (engine/files/CommonModule.h) runs the registration through the hooks initSceneModule installs.
constexpr size_t kCommonClassCount = 8;
extern const char* const kCommonClassNames[kCommonClassCount];
void registerCommonClasses();
void unregisterCommonClasses();

// Installs the class hooks of the common module and maps the scene's file types: ".gx3d" files
// load as 3D model resources (Gx3DResource, the bytes kept whole) and ".bsprite" files as sprite
// resources, like ".sprite". Runs after the graphics resource types are registered and before
// the root state is first made. The shut-down takes the hooks and the model factory away again.
void initSceneModule();
void shutdownSceneModule();
