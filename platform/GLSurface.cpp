/*
 * Asks SDL for its current video surface on every call and keeps no copy, so a reopened window is
 * seen at once.
 */
#include "platform/GLSurface.h"

#include <SDL/SDL.h>

bool platformHasGLSurface() {
  // SDL_WasInit comes first, so no surface is asked for while video is down.
  SDL_Surface* surface = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoSurface() : nullptr;
  return surface && (surface->flags & SDL_OPENGL);
}

void platformGetGLSurfaceSize(uint32_t& width, uint32_t& height) {
  SDL_Surface* surface = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoSurface() : nullptr;
  width = surface ? static_cast<uint32_t>(surface->w) : 0u;
  height = surface ? static_cast<uint32_t>(surface->h) : 0u;
}

void platformSwapGLBuffers() {
  if (platformHasGLSurface()) SDL_GL_SwapBuffers();
}
