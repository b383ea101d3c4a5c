#pragma once
// The OpenGL window of the graphics benchmarks: SDL video, a 1024 by 768 double-buffered window,
// the graphics manager set up on it and a pixel projection (origin top left, no depth test,
// blending on). Ends the program with a message naming the benchmark when there is no display.
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsManager.h"

inline GraphicsManager* openBenchWindow(const char* bench) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: no display (%s)\n", bench, SDL_GetError());
    std::exit(1);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (!SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL)) {
    std::fprintf(stderr, "%s: no OpenGL window (%s)\n", bench, SDL_GetError());
    std::exit(1);
  }
  recordMainThreadId();
  GraphicsManager* graphics = GraphicsManager::getInstance();
  graphics->initGraphics();
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 768, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  return graphics;
}
