/*
 * Swaps and clears the SDL window when updated, or fills it with blue for an error, through one
 * instance that joins the EventManager when first asked for.
 */
#include "app/StandinGraphics.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include "engine/core/object/Assert.h"
#include "engine/kernel/EventManager.h"

namespace {
StandinGraphicsManager* s_instance = nullptr;
}

StandinGraphicsManager* StandinGraphicsManager::getInstance() {
  if (!s_instance) {
    s_instance = new StandinGraphicsManager();
    EventManager::getInstance()->addManager(s_instance);
  }
  return s_instance;
}

StandinGraphicsManager* StandinGraphicsManager::peekInstance() { return s_instance; }

StandinGraphicsManager::StandinGraphicsManager()
    : m_bInitialised(false), m_uDesktopWidth(0), m_uDesktopHeight(0), m_uFrames(0) {}

StandinGraphicsManager::~StandinGraphicsManager() {
  // After a deletion peekInstance gives null, and the next getInstance makes and registers a new
  // instance.
  if (s_instance == this) s_instance = nullptr;
}

void StandinGraphicsManager::update(uint32_t) {
  // During an assertion no swap or clear replaces the picture shown, and the frame is not counted.
  if (isAsserting()) return;
  if (!SDL_GetVideoSurface()) return;
  SDL_GL_SwapBuffers();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ++m_uFrames;
}

void StandinGraphicsManager::showErrorScreen(const char*, const char*, int32_t) {
  if (!SDL_GetVideoSurface()) return;
  // glClear obeys the scissor box and the write masks, so state left by earlier drawing could keep
  // parts of the old picture.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapBuffers();
  // The back buffer too, so the waiting loop's swaps keep showing blue.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Manager* standinGraphicsAccessor() { return StandinGraphicsManager::getInstance(); }
