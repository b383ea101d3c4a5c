#include "platform/Resources.h"

#include <atomic>
#include <cstring>

#ifndef TAV_SUPPORT_SITE
#define TAV_SUPPORT_SITE "http://www.velkorgames.example"
#endif

namespace {

struct StringEntry {
  unsigned id;
  const char* text;
};
constexpr StringEntry kStrings[] = {
    {0, "Wendrick"},
};

std::atomic<bool> g_testTable{false};
std::atomic<const char*> g_testString0{nullptr};

// The icon: a 32 x 32 gold disc with a dark ring on a transparent ground.
void makeIcon(uint32_t* px) {
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int dx = 2 * x - 31, dy = 2 * y - 31;
      int d2 = dx * dx + dy * dy;  // (2r)^2
      uint32_t c = 0x00000000u;
      if (d2 <= 30 * 30) c = 0xFF3A2410u;                       // ring
      if (d2 <= 26 * 26) c = 0xFFE0B040u - (uint32_t)(y * 2) * 0x10000u;  // disc, a little shaded
      px[y * 32 + x] = c;
    }
  }
}

// The full-screen backdrop: 1366 x 768 (16:9 at the game's height), a deep blue-violet ground
// darkening towards the edges, with faint diagonal stripes.
constexpr int kBackdropW = 1366, kBackdropH = 768;
void makeBackdrop(uint32_t* px) {
  // The distance from the centre (0 there, 256 at the corners) is half the sum of a column's
  // term and a row's: each is worked out once.
  int columnTerm[kBackdropW];
  for (int x = 0; x < kBackdropW; ++x) {
    const long long dx = x - kBackdropW / 2;
    columnTerm[x] = (int)(dx * dx * 256 / ((kBackdropW / 2) * (kBackdropW / 2)));
  }
  for (int y = 0; y < kBackdropH; ++y) {
    const long long dy = y - kBackdropH / 2;
    const int rowTerm = (int)(dy * dy * 256 / ((kBackdropH / 2) * (kBackdropH / 2)));
    for (int x = 0; x < kBackdropW; ++x) {
      int d = (columnTerm[x] + rowTerm) / 2;
      if (d > 256) d = 256;
      int k = 256 - d * 3 / 4;
      int stripe = ((x + y) / 24) % 2 ? 6 : 0;
      int r = (40 + stripe) * k / 256, g = (28 + stripe) * k / 256, b = (70 + stripe) * k / 256;
      px[y * kBackdropW + x] = 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
    }
  }
}

struct BitmapEntry {
  const char* name;
  int width, height;
  void (*make)(uint32_t*);
};
constexpr BitmapEntry kBitmaps[] = {
    {"ICON", 32, 32, &makeIcon},
    {"BACKDROP", kBackdropW, kBackdropH, &makeBackdrop},
};

const BitmapEntry* findBitmap(const char* name) {
  if (!name) return nullptr;
  for (const BitmapEntry& b : kBitmaps)
    if (std::strcmp(b.name, name) == 0) return &b;
  return nullptr;
}

constexpr PlatformDialog kDriverDialog{
    "Video Card Driver Incompatible",
    "OpenGL 2.0 incompatible video card detected. You probably need to update your video card driver.",
    "For help, visit " TAV_SUPPORT_SITE,
    TAV_SUPPORT_SITE "/FAQ.html",
};

}  // namespace

const char* platformLoadString(unsigned id) {
  if (g_testTable.load()) {
    const char* s = g_testString0.load();
    return id == 0 ? s : nullptr;
  }
  for (const StringEntry& e : kStrings)
    if (e.id == id) return e.text;
  return nullptr;
}

void platformSetStringTableForTest(const char* string0, bool restore) {
  g_testString0.store(string0);
  g_testTable.store(!restore);
}

bool platformBitmapSize(const char* name, int& width, int& height) {
  const BitmapEntry* b = findBitmap(name);
  if (!b) return false;
  width = b->width;
  height = b->height;
  return true;
}

bool platformLoadBitmap(const char* name, uint32_t* pixels, size_t count) {
  const BitmapEntry* b = findBitmap(name);
  if (!b || !pixels || count != (size_t)b->width * (size_t)b->height) return false;
  b->make(pixels);
  return true;
}

const PlatformDialog* platformGetDialog(int id) { return id == kDialogDriverIncompatible ? &kDriverDialog : nullptr; }
