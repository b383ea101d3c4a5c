#pragma once
#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor.h"

class GxAnim;
class GxAnim2DAttribute;

// The 2D attributes every 2D actor and every UI actor carries: position, scale, skew, rotate
// centre, rotation (radians), an RGBA colour, the layer blend mode (GxLayer2D::BlendMode), the
// colour blend of textured quads (GraphicsManager::ColourBlend), a frozen flag, a cached local
// matrix, an optional parent, an optional keyframe attribute animation (owned) and a name.
//
// Local matrix (rebuilt lazily when an attribute changed):
//   translation(position) * scale * skew * rotation * translation(-rotate centre)
// so the content point at the rotate centre lands on the position, and the content turns,
// shears (skew.x shears y by x, skew.y shears x by y) and scales about it. World matrix: the
// parent's world matrix times the local one. Colour, visibility, blend and frozen state are not
// inherited.
//
// update steps the attached animation and applies its channels (colour through the animation's
// mask, then position, rotation, scale and skew). The drawing actors (GxActor2D and below)
// replace update with an empty one: an animation moves a drawing actor through a parent
// attribute actor, the way the UI actors do.
class GxActor2DAttribute : public GxActor {
public:
  TAV_CLASS_NAME(GxActor2DAttribute)

  GxActor2DAttribute();
  ~GxActor2DAttribute() override;
  GxActor2DAttribute(const GxActor2DAttribute&) = delete;
  GxActor2DAttribute& operator=(const GxActor2DAttribute&) = delete;

  // resetAttributes, then the GxActor reset.
  void reset() override;
  void update(float dt) override;

  virtual void setPosition(const TavVector2D& position);
  virtual void setScale(const TavVector2D& scale);
  virtual void setSkew(const TavVector2D& skew);
  virtual void setRotateCenter(const TavVector2D& centre);
  virtual void setRotation(float radians);
  // The parent's world matrix (when there is a parent) times the local matrix.
  virtual void getWorldMatrix(TavMatrix2D& out);
  // The cached local matrix, rebuilt first when dirty.
  virtual void getLocalMatrix(TavMatrix2D& out);
  // No 2D actor of the graphics engine can be picked by this test: false.
  virtual bool hitTest(const TavVector2D& point, float threshold, float halfBox);
  virtual void setBlendMode(uint8_t mode) { m_uBlendMode = mode; }
  // Values from 3 up are ignored.
  virtual void setColorBlend(uint8_t blend);
  // Rebuilds the cached local matrix and clears the dirty mark.
  virtual void updateMatrix();
  // Called when setColor or setAlpha changed the colour.
  virtual void onColorChanged() {}

  const TavVector2D& getPosition() const { return m_position; }
  const TavVector2D& getScale() const { return m_scale; }
  const TavVector2D& getSkew() const { return m_skew; }
  const TavVector2D& getRotateCenter() const { return m_rotateCenter; }
  float getRotation() const { return m_fRotation; }
  const TavColour& getColor() const { return m_colour; }
  // Nothing happens when the colour (or alpha) is unchanged.
  void setColor(const TavColour& colour);
  void setAlpha(uint8_t alpha);
  uint8_t getBlendMode() const { return m_uBlendMode; }
  uint8_t getColorBlend() const { return m_uColorBlend; }
  void setFrozen(bool frozen) { m_bFrozen = frozen; }
  bool isFrozen() const { return m_bFrozen; }
  bool isMatrixDirty() const { return m_bMatrixDirty; }

  // Deletes the attached animation; for a non-null argument attaches a private copy (playback
  // settings and events; keys and name too when it is an attribute animation).
  void setAnim(const GxAnim* anim);
  GxAnim2DAttribute* getAnim() const { return m_pAnim; }
  // Resets the attached animation (or attaches an empty one) and names it; true.
  bool setAnimName(const TavWString& name);

  void setName(const TavWString& name) { m_name = name; }
  TavWString getName() const { return m_name; }
  // Not owned; the parent must outlive this actor or be cleared first.
  void setParent(GxActor2DAttribute* parent) { m_pParent = parent; }
  GxActor2DAttribute* getParent() const { return m_pParent; }

protected:
  // Drops the animation and puts colour, position, rotation, scale and skew back to their
  // defaults; rotate centre, blend modes, frozen flag, parent, name and visibility stay.
  void resetAttributes();
  void markMatrixDirty() { m_bMatrixDirty = true; }

private:
  TavVector2D m_position;
  TavVector2D m_scale;
  TavVector2D m_skew;
  TavVector2D m_rotateCenter;
  float m_fRotation;
  TavColour m_colour;
  uint8_t m_uBlendMode;   // the layer blend mode
  uint8_t m_uColorBlend;  // texture and colour: 0 modulate, 1 add, 2 subtract
  bool m_bFrozen;
  TavMatrix2D m_localMatrix;
  bool m_bMatrixDirty;
  GxActor2DAttribute* m_pParent;
  GxAnim2DAttribute* m_pAnim;
  TavWString m_name;
};
