#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/sprite/GxAnim2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"

// The 2D actor that shows a sprite resource: one GxAnim2DSprite per animation of the resource
// (owned), one of them current, stepped by update; render draws the cell the current frame (its
// integer part) selects, through the world matrix times the cell's own matrix. The resource is
// not owned and must outlive its use here.
//
// A cell pixel d (relative to the cell's top-left corner) lands at world x T(translate) S(scale)
// R(rotation) (d - refpixel). An actor of alpha 0 with normal blending (blend mode and colour
// blend 0) draws nothing.
class GxActor2DSprite : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DSprite)

  using AnimMap = TavMap<GxAnim2DSprite*, TavWString>;

  // No resource, colour white.
  GxActor2DSprite();
  ~GxActor2DSprite() override;

  // clearAnims, then the GxActor2D reset (leaves its layer, attributes back to defaults).
  void reset() override;
  // Steps the current animation; nothing else.
  void update(float dt) override;
  void render() override;
  // True for an opaque picture's cell drawn unturned in the normal blend mode, modulated by an
  // opaque colour, over the whole rectangle, where the filtering at its edges reads no texel
  // outside the picture. A movie cell never says true.
  bool coversOpaquely(float width, float height, float insetX, float insetY) override;
  // True for this class's own draw (not a derived class's) of an opaque picture's cell as for
  // coversOpaquely, wherever the quad lies, when the filtering at the pixel centres it covers
  // reads no texel outside the picture.
  bool paintsOpaquely(float scaleX, float scaleY, uint32_t windowWidth, uint32_t windowHeight) override;
  // The attributes, the shown cell and its texture's content; false for a movie animation.
  bool addDrawState(DrawStamp& stamp) override;

  // Drops the resource and every animation.
  void clearAnims();
  // clearAnims; for a resource, one animation per resource animation (settings and events
  // copied), the first in id order current. The animations are not rewound.
  void setSpriteResource(GxSpriteResource* resource);
  GxSpriteResource* getSpriteResource() const { return m_pResource; }
  bool hasSpriteResource() const { return m_pResource != nullptr; }
  uint32_t getAnimCount() const { return m_anims.count(); }
  const AnimMap& getAnims() const { return m_anims; }

  // Makes the named animation current and rewinds it; an unknown name changes nothing.
  void setAnim(const TavWString& name);
  // The current animation, or null.
  GxAnim2DSprite* getCurrentAnim() const;
  // The current animation's entry (its key is the animation's id), or the map's end.
  AnimMap::Node* getCurrentAnimEntry() const { return m_pCurrent; }

  // Whether the screen point (x, y) hits the current cell: the point is taken into cell pixels;
  // outside the cell grown by margin on every side it misses; with threshold 0, or a texture
  // that keeps neither pixels nor a hit mask, inside hits; otherwise it hits when a pixel of the
  // box of +- margin about the point has alpha >= threshold x 255.
  virtual bool hitTestPixel(float x, float y, float threshold, const TavVector2D& margin);

  // Size and reference pixel of the cell shown now; (0, 0) without cell or texture.
  void getCellSize(TavVector2D& out) const;
  void getCellRefPixel(TavVector2D& out) const;
  // The table of the current animation's resource animation.
  uint16_t getRows() const;
  uint16_t getCols() const;

private:
  // The shown cell of the current animation, or null (asserts when it has no resource animation).
  GxSpriteResource::ResCell* currentCell() const;
  // The shown cell when the next render draws it as one unturned, unmirrored rectangle of an
  // opaque, still picture in the normal blend mode with an opaque modulating colour, and not
  // shrunk from a mipmapped texture; null otherwise. world gets the cell's full matrix.
  const GxSpriteResource::ResCell* opaqueRectangleCell(TavMatrix2D& world);

  GxSpriteResource* m_pResource;  // not owned
  AnimMap m_anims;                // owned animations by id
  AnimMap::Node* m_pCurrent;      // an entry of m_anims, or its end
};
