#pragma once
#include <cstdint>

// The display's gamma ramp: 256 entries per channel.
struct GammaRamp {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

// Reads / sets the ramp of the display the game window is on (SDL_GetGammaRamp and
// SDL_SetGammaRamp; SDL's video must be initialised). False when the display refuses, which is
// not an error: many X servers (Xvfb among them) have no gamma support.
bool platformGetGammaRamp(GammaRamp& ramp);
bool platformSetGammaRamp(const GammaRamp& ramp);

// Replaceable back end, for tests and for displays reached another way.
struct GammaBackend {
  bool (*get)(GammaRamp& ramp, void* user);
  bool (*set)(const GammaRamp& ramp, void* user);
  void* user;
};
// Installs a back end (the object must outlive its use); null restores SDL's.
void platformSetGammaBackend(const GammaBackend* backend);
