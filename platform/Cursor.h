#pragma once
#include <cstdint>

struct SDL_Cursor;

// The compiled-in cursors: "CURSOR" (the arrow) and "BLANK" (nothing visible).
// Creates an SDL cursor (SDL's video must be initialised); null for an unknown name or when SDL
// refuses. Free it with platformFreeCursor before SDL's video shuts down.
SDL_Cursor* platformCreateCursor(const char* name);
void platformFreeCursor(SDL_Cursor* cursor);

// The cursor's art in SDL's two-plane form (width a multiple of 8, rows top to bottom, 1 bit
// per pixel, most significant bit first): data 1 + mask 1 black, data 0 + mask 1 white, mask 0
// transparent. data and mask take at least width / 8 x height bytes. False for unknown names.
struct CursorArt {
  int width, height, hotX, hotY;
  uint8_t data[4 * 32];
  uint8_t mask[4 * 32];
};
bool platformCursorArt(const char* name, CursorArt& art);
