/*
 * Keeps one SDL window and its GL context for the whole test program and resets the common GL
 * state before each test. The first SetUp opens the window; later ones find g_open set and go
 * straight to the reset. Drawing and readPixel both count pixels from the top left. readPixel
 * reads the back buffer, so it belongs before swap, after which that buffer's contents are
 * undefined.
 */
#include "tests/support/GLFixture.h"

#include <SDL/SDL.h>
#include <GL/gl.h>

#include <cstdlib>

#include "platform/GLDriver.h"
#include <ostream>

namespace {
bool g_open = false;

bool setMode() {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  return SDL_SetVideoMode(GLFixture::kWidth, GLFixture::kHeight, 32, SDL_OPENGL) != nullptr;
}

// Starts SDL's video. A busy X server (a loaded machine, other tests connecting) can refuse a
// connection for a moment: try for up to about five seconds.
bool startVideo(bool firstStart) {
  // 24 waits of 200 ms make 4.8 seconds; the first attempt does not wait.
  for (int attempt = 0; attempt < 25; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    if ((firstStart ? SDL_Init(SDL_INIT_VIDEO) : SDL_InitSubSystem(SDL_INIT_VIDEO)) == 0) return true;
  }
  return false;
}
}  // namespace

bool GLFixture::openWindow() {
  if (g_open) return true;
  if (!std::getenv("DISPLAY")) return false;
  if (!startVideo(true) || !setMode()) return false;
  g_open = true;
  platformPinGLDriver();
  // The window stays open until the test program ends; SDL_Quit then closes it.
  std::atexit(SDL_Quit);
  return true;
}

bool GLFixture::reopenWindow() {
  if (!g_open) return openWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_open = false;
  if (!startVideo(false) || !setMode()) return false;
  g_open = true;
  // The new context starts with GL's defaults, so the viewport and projection are set again.
  glViewport(0, 0, kWidth, kHeight);
  setPixelProjection();
  return true;
}

void GLFixture::SetUp() {
  ASSERT_TRUE(openWindow()) << "no OpenGL window: run the GL tests under xvfb-run (" << SDL_GetError() << ")";
  glViewport(0, 0, kWidth, kHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_ALPHA_TEST);  // a 2D layer leaves it on
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  setPixelProjection();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLFixture::setPixelProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

GLFixture::Pixel GLFixture::readPixel(int x, int y) {
  Pixel p{0, 0, 0, 0};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom, so y = 0 reads row kHeight - 1.
  glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

void GLFixture::swap() { SDL_GL_SwapBuffers(); }

// Found by GoogleTest when a comparison fails; the casts print the channels as numbers, not
// characters.
void PrintTo(const GLFixture::Pixel& p, std::ostream* os) {
  *os << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
