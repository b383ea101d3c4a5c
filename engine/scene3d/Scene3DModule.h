#pragma once

// The 3D module's start-up and shut-down: the shell runs the start-up after the graphics
// start-up, before any model actor is made, and the shut-down after the last one is gone.
void initScene3DModule();
void shutdownScene3DModule();
