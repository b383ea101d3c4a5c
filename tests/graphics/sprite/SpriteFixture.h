#pragma once
// The image-resource fixture with the XML root tags set, and helpers that write pictures and
// sprite files into the data folder and load them as the game does (package, then post-load).
#include <string>
#include <vector>

#include "engine/files/XmlResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "tests/graphics/image/ImageResourceFixture.h"

class SpriteFixture : public ImageResourceFixture {
protected:
  void SetUp() override {
    ImageResourceFixture::SetUp();
    XmlResource::setRootElementName(TavWString("TAV"));
    XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  }

  // A PNG of one colour.
  static imagewriters::Bytes solidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = r;
      rgba[i + 1] = g;
      rgba[i + 2] = b;
      rgba[i + 3] = a;
    }
    return imagewriters::encodePng(width, height, rgba.data(), true);
  }
  static imagewriters::Bytes text(const std::string& s) { return imagewriters::Bytes(s.begin(), s.end()); }
  // A picture whose every pixel differs from its neighbours (so a shifted or blended read
  // shows), opaque but for its middle pixel, which gets middleAlpha.
  static imagewriters::Bytes patternPng(uint32_t width, uint32_t height, uint8_t middleAlpha = 255) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(x * 7 + y * 3);
        p[1] = static_cast<uint8_t>(x * 5 + y * 11);
        p[2] = static_cast<uint8_t>(x ^ y);
        p[3] = 255;
      }
    }
    rgba[(size_t(height / 2) * width + width / 2) * 4 + 3] = middleAlpha;
    return imagewriters::encodePng(width, height, rgba.data(), true);
  }

  // Writes a sprite file whose GxSpriteResource element holds body.
  void writeSprite(const std::string& relative, const std::string& body, const std::string& texture = "") const {
    const std::string attribute = texture.empty() ? "" : " texture=\"" + texture + "\"";
    writeData(relative, text("<TAV><GxSpriteResource" + attribute + ">" + body + "</GxSpriteResource></TAV>"));
  }
  // Loads the package and post-loads what it brought.
  void load(const char* package) {
    resources->loadPackage(TavWString(package), false, false);
    resources->finishLoading();
  }
  GxSpriteResource* sprite(const char* resID) { return resource<GxSpriteResource>(resID); }
  GxTexture* textureOf(const char* resID) {
    GxImageResource* image = resource<GxImageResource>(resID);
    return image ? image->getTexture() : nullptr;
  }
};
