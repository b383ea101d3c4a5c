// Makes the fallback image data/Common/TexNotFound.PNG, the sprite pictures of
// data/Common/Sprites/ (a numbered sequence and an atlas sheet) and the sample pictures of
// data/Common/Samples/ (one picture in each format the engine reads
// by its own code path: PNG, JPEG, JPEG-2000, TGA) and the sample atlas with its image.
// Build and run through tools/images/make_images.sh; the outputs are committed.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/images/ImageWriters.h"

using namespace imagewriters;

namespace {

struct Picture {
  uint32_t width, height;
  std::vector<uint8_t> rgba;
  Picture(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
  uint8_t* at(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
  void set(uint32_t x, uint32_t y, int r, int g, int b, int a) {
    uint8_t* p = at(x, y);
    p[0] = uint8_t(r);
    p[1] = uint8_t(g);
    p[2] = uint8_t(b);
    p[3] = uint8_t(a);
  }
};

int mix(int a, int b, double t) { return int(a + (b - a) * t + 0.5); }

// A round badge: a warm disc shading to its rim, a white ring, transparent outside.
Picture badge() {
  Picture p(120, 90);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const double dx = x - 59.5, dy = y - 44.5, d = std::sqrt(dx * dx + dy * dy);
      if (d > 42) continue;
      const double t = d / 42;
      if (d > 36) p.set(x, y, 250, 246, 230, 255);
      else p.set(x, y, mix(236, 170, t), mix(120, 52, t), mix(40, 30, t), 255);
    }
  return p;
}

// A seaside: sky gradient, a sun, sea with bands.
Picture photo() {
  Picture p(160, 120);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const double sx = x - 112.0, sy = y - 40.0;
      if (y < 72) {
        const double t = y / 72.0;
        if (sx * sx + sy * sy < 18 * 18) p.set(x, y, 255, 214, 90, 255);
        else p.set(x, y, mix(80, 190, t), mix(140, 220, t), mix(220, 240, t), 255);
      } else {
        const double t = (y - 72) / 48.0;
        const int band = ((y / 6) % 2) ? 12 : 0;
        p.set(x, y, mix(30, 10, t) + band, mix(110, 60, t) + band, mix(160, 110, t) + band, 255);
      }
    }
  return p;
}

// Glass rings: concentric cool rings whose alpha falls off outward.
Picture glass() {
  Picture p(100, 100);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const double dx = x - 49.5, dy = y - 49.5, d = std::sqrt(dx * dx + dy * dy);
      if (d > 48) continue;
      const int ring = int(d / 8) % 2;
      p.set(x, y, ring ? 90 : 150, ring ? 200 : 120, 230, int(255 - d * 3));
    }
  return p;
}

// A postage stamp: a perforated white border, a green field and a red diagonal band.
Picture stamp() {
  Picture p(96, 72);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const bool edge = x < 6 || y < 6 || x >= p.width - 6 || y >= p.height - 6;
      if (edge) {
        const bool hole = ((x < 3 || x >= p.width - 3) && (y / 4) % 2) || ((y < 3 || y >= p.height - 3) && (x / 4) % 2);
        if (hole) continue;
        p.set(x, y, 248, 244, 236, 255);
      } else if (std::abs(int(x) - int(y) - 12) < 8) {
        p.set(x, y, 200, 40, 50, 255);
      } else {
        p.set(x, y, 60, 140, 80, 255);
      }
    }
  return p;
}

// The atlas image: four 32 by 32 icons side by side on a transparent sheet of 128 by 32.
Picture icons() {
  Picture p(128, 32);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t icon = x / 32;
      const double cx = (x % 32) - 15.5, cy = y - 15.5;
      bool inside = false;
      int r = 0, g = 0, b = 0;
      switch (icon) {
        case 0:  // a disc
          inside = cx * cx + cy * cy < 14 * 14;
          r = 240, g = 200, b = 40;
          break;
        case 1:  // a diamond
          inside = std::fabs(cx) + std::fabs(cy) < 15;
          r = 60, g = 160, b = 240;
          break;
        case 2:  // a triangle
          inside = cy > -13 && cy < 13 && std::fabs(cx) < (cy + 13) * 0.6;
          r = 90, g = 200, b = 90;
          break;
        default:  // a cross
          inside = (std::fabs(cx) < 5 && std::fabs(cy) < 14) || (std::fabs(cy) < 5 && std::fabs(cx) < 14);
          r = 220, g = 60, b = 60;
          break;
      }
      if (inside) p.set(x, y, r, g, b, 255);
    }
  return p;
}

// The fallback image shown where a sprite's picture is missing: a magenta and black checker
// of 8-pixel squares with a white frame, 64 by 64.
Picture texNotFound() {
  Picture p(64, 64);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) p.set(x, y, 255, 255, 255, 255);
      else if (((x / 8) + (y / 8)) % 2) p.set(x, y, 255, 0, 255, 255);
      else p.set(x, y, 0, 0, 0, 255);
    }
  return p;
}

// Frame f (0..3) of the lantern sequence, 48 by 48: a dark lantern body and a flame whose height
// and colour change from frame to frame; transparent round it.
Picture lantern(int f) {
  static const int kFlame[4][4] = {{255, 210, 60, 10}, {255, 170, 40, 14}, {255, 120, 30, 17}, {255, 180, 50, 12}};
  Picture p(48, 48);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const double cx = x - 23.5;
      const bool frame = (y >= 8 && y < 12) || (y >= 40 && y < 44) || ((y >= 8 && y < 44) && std::fabs(cx) >= 14 &&
                                                                      std::fabs(cx) < 18);
      const double flameTop = 38.0 - kFlame[f][3] * 1.5;
      const bool flame = y >= flameTop && y < 38 && std::fabs(cx) < (y - flameTop) * 0.35 + 1;
      if (frame) p.set(x, y, 70, 50, 40, 255);
      else if (flame) p.set(x, y, kFlame[f][0], kFlame[f][1], kFlame[f][2], 255);
      else if (y >= 12 && y < 40 && std::fabs(cx) < 14) p.set(x, y, 250, 230, 160, 96);
    }
  return p;
}

// The sprite sheet: a 256 by 64 sheet holding, at (8, 8), four 48 by 48 frames of a wheel whose
// bright spoke turns a quarter from frame to frame (the atlas sub-image "wheel").
Picture wheelSheet() {
  Picture p(256, 64);
  const double kPi = 3.14159265358979;
  for (int f = 0; f < 4; ++f)
    for (uint32_t y = 0; y < 48; ++y)
      for (uint32_t x = 0; x < 48; ++x) {
        const double dx = x - 23.5, dy = y - 23.5, d = std::sqrt(dx * dx + dy * dy);
        if (d > 22) continue;
        const uint32_t px = 8 + f * 48 + x, py = 8 + y;
        if (d > 18) {
          p.set(px, py, 40, 170, 220, 255);
          continue;
        }
        const double angle = f * kPi / 4, along = dx * std::cos(angle) + dy * std::sin(angle);
        const double across = -dx * std::sin(angle) + dy * std::cos(angle);
        if (std::fabs(across) < 4 && along > -18) p.set(px, py, 250, 250, 250, 255);
        else p.set(px, py, 20, 60, 110, 255);
      }
  return p;
}

// The sample button sheet: two 160 by 48 cells one above the other, a rounded plate (corner
// radius 16, transparent outside) with a light rim; the lower cell is the pressed look, darker.
Picture buttonSheet() {
  Picture p(160, 96);
  for (int cell = 0; cell < 2; ++cell)
    for (uint32_t y = 0; y < 48; ++y)
      for (uint32_t x = 0; x < 160; ++x) {
        const double cx = x < 16 ? 16 - (x + 0.5) : (x >= 144 ? (x + 0.5) - 144 : 0);
        const double cy = y < 16 ? 16 - (y + 0.5) : (y >= 32 ? (y + 0.5) - 32 : 0);
        const double d = std::sqrt(cx * cx + cy * cy);
        if (d > 16) continue;
        const uint32_t py = cell * 48 + y;
        if (d > 13 || (cx == 0 && (y < 3 || y >= 45)) || (cy == 0 && (x < 3 || x >= 157))) {
          p.set(x, py, 230, 240, 250, 255);
        } else if (cell == 0) {
          p.set(x, py, 40, mix(150, 100, y / 48.0), mix(200, 150, y / 48.0), 255);
        } else {
          p.set(x, py, 20, mix(70, 50, y / 48.0), mix(110, 80, y / 48.0), 255);
        }
      }
  return p;
}

const char* kSpriteAtlas =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Atlas>\n"
    "  <Image file=\"sheet.png\">\n"
    "    <Sprite name=\"wheel\" x=\"8\" y=\"8\" width=\"192\" height=\"48\"/>\n"
    "  </Image>\n"
    "</Atlas>\n";

const char* kAtlas =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Atlas>\n"
    "  <Image file=\"icons.png\">\n"
    "    <Sprite name=\"icon_disc\" x=\"0\" y=\"0\" width=\"32\" height=\"32\" transWidth=\"32\" transHeight=\"32\"/>\n"
    "    <Sprite name=\"icon_diamond\" x=\"32\" y=\"0\" width=\"32\" height=\"32\" transWidth=\"32\" transHeight=\"32\"/>\n"
    "    <Sprite name=\"icon_triangle\" x=\"64\" y=\"0\" width=\"32\" height=\"32\" transWidth=\"32\" transHeight=\"32\"/>\n"
    "    <Sprite name=\"icon_cross\" x=\"96\" y=\"0\" width=\"32\" height=\"32\" transWidth=\"32\" transHeight=\"32\"/>\n"
    "  </Image>\n"
    "</Atlas>\n";

bool save(const std::string& path, const Bytes& bytes) {
  if (bytes.empty() || !writeFile(path, bytes)) {
    std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images DATA_FOLDER\n");
    return 2;
  }
  const std::string samples = std::string(argv[1]) + "/Common/Samples/";
  Picture b = badge(), p = photo(), g = glass(), s = stamp(), i = icons();
  Jp2Options jp2;
  jp2.alpha = true;
  bool ok = save(samples + "badge.png", encodePng(b.width, b.height, b.rgba.data(), true));
  ok = save(samples + "photo.jpg", encodeJpeg(p.width, p.height, p.rgba.data(), 85)) && ok;
  ok = save(samples + "glass.jp2", encodeJp2(g.width, g.height, g.rgba.data(), jp2)) && ok;
  ok = save(samples + "stamp.tga", encodeTga(s.width, s.height, s.rgba.data(), 10, 32, false)) && ok;
  ok = save(samples + "Atlas/icons.png", encodePng(i.width, i.height, i.rgba.data(), true)) && ok;
  ok = save(samples + "Atlas/icons.atlas", Bytes(kAtlas, kAtlas + std::string(kAtlas).size())) && ok;
  const std::string common = std::string(argv[1]) + "/Common/";
  Picture t = texNotFound(), w = wheelSheet();
  ok = save(common + "TexNotFound.PNG", encodePng(t.width, t.height, t.rgba.data(), true)) && ok;
  for (int f = 0; f < 4; ++f) {
    Picture l = lantern(f);
    char name[64];
    std::snprintf(name, sizeof name, "Sprites/Lantern/lantern.%04d.png", f);
    ok = save(common + name, encodePng(l.width, l.height, l.rgba.data(), true)) && ok;
  }
  ok = save(common + "Sprites/Atlas/sheet.png", encodePng(w.width, w.height, w.rgba.data(), true)) && ok;
  ok = save(common + "Sprites/Atlas/sheet.atlas",
            Bytes(kSpriteAtlas, kSpriteAtlas + std::string(kSpriteAtlas).size())) && ok;
  Picture button = buttonSheet();
  ok = save(common + "Sprites/button.png", encodePng(button.width, button.height, button.rgba.data(), true)) && ok;
  return ok ? 0 : 1;
}
