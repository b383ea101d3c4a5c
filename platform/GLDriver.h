#pragma once

// Keeps the OpenGL driver libraries that are loaded now (Mesa's *_dri.so and friends) loaded
// until the process ends, even after SDL closes its display. Their own allocations then stay
// attributable to them in leak reports instead of to an unloaded module. Returns the number of
// libraries pinned.
int platformPinGLDriver();
