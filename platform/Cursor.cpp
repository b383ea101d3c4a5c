/*
 * Turns text drawings compiled into the program into SDL 1.2's data and mask bit planes, and those
 * into SDL cursors. A name picks an entry in a constant table, platformCursorArt packs its
 * characters into bits, and platformCreateCursor hands the planes to SDL. Nothing is cached, so
 * each successful creation gives a cursor that its caller has to release.
 */
#include "platform/Cursor.h"

#include <SDL/SDL.h>

#include <cstring>

namespace {
// 'X' black, '.' white, ' ' transparent.
constexpr const char* kArrow[] = {
    "X               ",
    "XX              ",
    "X.X             ",
    "X..X            ",
    "X...X           ",
    "X....X          ",
    "X.....X         ",
    "X......X        ",
    "X.......X       ",
    "X........X      ",
    "X.....XXXXX     ",
    "X..X..X         ",
    "X.X X..X        ",
    "XX  X..X        ",
    "X    X..X       ",
    "     X..X       ",
    "      X..X      ",
    "      X..X      ",
    "       XX       ",
};
// One row is enough: platformCursorArt zeroes both planes first, and a zero mask bit is
// transparent.
constexpr const char* kBlank[] = {
    "                ",
};

struct CursorEntry {
  const char* name;
  const char* const* rows;
  int height;
  int hotX, hotY;
};
constexpr CursorEntry kCursors[] = {
    {"CURSOR", kArrow, sizeof kArrow / sizeof kArrow[0], 0, 0},
    {"BLANK", kBlank, sizeof kBlank / sizeof kBlank[0], 0, 0},
};
constexpr int kWidth = 16;
constexpr int kHeight = 24;  // every cursor is padded to this height
}  // namespace

bool platformCursorArt(const char* name, CursorArt& art) {
  if (!name) return false;
  const CursorEntry* entry = nullptr;
  for (const CursorEntry& e : kCursors)
    if (std::strcmp(e.name, name) == 0) entry = &e;
  if (!entry) return false;
  std::memset(&art, 0, sizeof art);
  art.width = kWidth;
  art.height = kHeight;
  art.hotX = entry->hotX;
  art.hotY = entry->hotY;
  const int stride = kWidth / 8;
  // Rows below the drawing keep their zero bits: the arrow fills 19 of the 24.
  for (int y = 0; y < entry->height && y < kHeight; ++y) {
    const char* row = entry->rows[y];
    for (int x = 0; x < kWidth && row[x]; ++x) {
      // The leftmost pixel is the top bit: x = 10 gives 0x80 >> 2 = 0x20 in the row's byte 1.
      uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
      if (row[x] == 'X') {
        art.data[y * stride + x / 8] |= bit;
        art.mask[y * stride + x / 8] |= bit;
      } else if (row[x] == '.') {
        art.mask[y * stride + x / 8] |= bit;
      }
    }
  }
  return true;
}

SDL_Cursor* platformCreateCursor(const char* name) {
  CursorArt art;
  if (!platformCursorArt(name, art)) return nullptr;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  return SDL_CreateCursor(art.data, art.mask, art.width, art.height, art.hotX, art.hotY);
}

void platformFreeCursor(SDL_Cursor* cursor) {
  // A null cursor, or a call after SDL's video has ended, does nothing.
  if (cursor && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(cursor);
}
