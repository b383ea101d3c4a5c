#pragma once
#include <cstdint>

// The game window's OpenGL surface (SDL 1.2's video surface), as the graphics engine reaches it.

// True while a window with an OpenGL context is open.
bool platformHasGLSurface();
// The surface's size in pixels; both 0 without a window.
void platformGetGLSurfaceSize(uint32_t& width, uint32_t& height);
// Presents the back buffer; nothing without a window.
void platformSwapGLBuffers();
