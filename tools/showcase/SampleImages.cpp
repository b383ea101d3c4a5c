/*
 * Looks up each sample picture by its resource ID on every call and draws it as one quad, keeping
 * nothing between calls; the caller sets the viewport and logical-screen projection first, as
 * SampleLayer::render does.
 */
#include "tools/showcase/SampleImages.h"

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/texture/GxTexture.h"

const char* const kSampleImages[8] = {
    "Common/Samples/badge.png",     "Common/Samples/photo.jpg",        "Common/Samples/glass.jp2",
    "Common/Samples/stamp.tga",     "Common/Samples/icon_disc.png",    "Common/Samples/icon_diamond.png",
    "Common/Samples/icon_triangle.png", "Common/Samples/icon_cross.png"};

void drawSampleImages(GraphicsManager* graphics) {
  ResourceManager* manager = ResourceManager::peekInstance();
  if (!manager) return;
  int x = kSampleImagesX;
  for (const char* resID : kSampleImages) {
    // The cast gives null both for a null resource and for one of another type, so either case
    // ends at the texture check below.
    GxImageResource* image = dynamic_cast<GxImageResource*>(manager->getResource(TavWString(resID)));
    GxTexture* texture = image ? image->getTexture() : nullptr;
    // Skipping leaves x alone, so later pictures close up: without the first, the second starts at
    // 40.
    if (!texture) continue;
    int16_t sourceX = 0, sourceY = 0, width = static_cast<int16_t>(texture->getWidth()),
            height = static_cast<int16_t>(texture->getHeight());
    // An atlas image narrows the source to its own rectangle; the defaults above would draw the
    // whole texture.
    if (GxAtlasImageResource* sub = dynamic_cast<GxAtlasImageResource*>(image)) {
      sourceX = static_cast<int16_t>(sub->getX());
      sourceY = static_cast<int16_t>(sub->getY());
      width = static_cast<int16_t>(sub->getWidth());
      height = static_cast<int16_t>(sub->getHeight());
    }
    graphics->drawTexturedQuad(texture, sourceX, sourceY, width, height, static_cast<int16_t>(x),
                               static_cast<int16_t>(kSampleImagesY), -1, -1, TavMatrix2D(), 255, 255, 255, 255,
                               GraphicsManager::kBlendModulate);
    // After a picture 64 wide at 40, the next starts at 40 + 64 + 24 = 128.
    x += width + kSampleImagesGap;
  }
}
