/*
 * Routes gamma ramp reads and writes through one shared atomic pointer to a table of functions,
 * using the SDL pair while that pointer is null.
 */
#include "platform/Gamma.h"

#include <SDL/SDL.h>

#include <atomic>

namespace {
std::atomic<const GammaBackend*> g_backend{nullptr};

bool sdlGet(GammaRamp& ramp, void*) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_GetGammaRamp(ramp.red, ramp.green, ramp.blue) == 0;
}

bool sdlSet(const GammaRamp& ramp, void*) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // SDL takes non-const pointers but only reads them.
  GammaRamp copy = ramp;
  return SDL_SetGammaRamp(copy.red, copy.green, copy.blue) == 0;
}

constexpr GammaBackend kSdlBackend{&sdlGet, &sdlSet, nullptr};
}  // namespace

void platformSetGammaBackend(const GammaBackend* backend) { g_backend.store(backend); }

bool platformGetGammaRamp(GammaRamp& ramp) {
  // Loaded once, so the function and its user pointer come from the same back end even if another
  // is installed meanwhile.
  const GammaBackend* b = g_backend.load();
  if (!b) b = &kSdlBackend;
  return b->get && b->get(ramp, b->user);
}

bool platformSetGammaRamp(const GammaRamp& ramp) {
  const GammaBackend* b = g_backend.load();
  if (!b) b = &kSdlBackend;
  // A back end without a set function counts as a refusal.
  return b->set && b->set(ramp, b->user);
}
