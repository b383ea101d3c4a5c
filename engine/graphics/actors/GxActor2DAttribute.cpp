/*
 * Keeps a 2D actor's transform and colour, and turns the transform into a local matrix only when
 * it is needed. The transform setters store a value and mark the matrix dirty; update and
 * getLocalMatrix rebuild it, and getWorldMatrix builds on the latter. The attached animation is
 * owned here and feeds its values through the same setters, so overrides and the dirty mark see
 * them too.
 */
#include "engine/graphics/actors/GxActor2DAttribute.h"

#include <cmath>

#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"

GxActor2DAttribute::GxActor2DAttribute()
    : m_position(0.0f, 0.0f),
      m_scale(1.0f, 1.0f),
      m_skew(0.0f, 0.0f),
      m_rotateCenter(0.0f, 0.0f),
      m_fRotation(0.0f),
      m_colour(255, 255, 255, 255),
      m_uBlendMode(0),
      m_uColorBlend(0),
      m_bFrozen(false),
      m_bMatrixDirty(true),
      m_pParent(nullptr),
      m_pAnim(nullptr) {}

GxActor2DAttribute::~GxActor2DAttribute() {
  // Not through the virtual setters: a derived part is already gone.
  delete m_pAnim;
  m_pAnim = nullptr;
}

void GxActor2DAttribute::reset() {
  resetAttributes();
  GxActor::reset();
}

void GxActor2DAttribute::resetAttributes() {
  delete m_pAnim;
  // Cleared before the setters run: an override that asks for getAnim must not get the deleted
  // object.
  m_pAnim = nullptr;
  setColor(TavColour(255, 255, 255, 255));
  setPosition(TavVector2D(0.0f, 0.0f));
  setRotation(0.0f);
  setScale(TavVector2D(1.0f, 1.0f));
  setSkew(TavVector2D(0.0f, 0.0f));
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::update(float dt) {
  GxActor::update(dt);
  if (m_pAnim && !m_bFrozen) {
    m_pAnim->update(dt);
    // Tested after the step: when that step leaves the animation finished or paused, nothing is
    // applied and the actor keeps its earlier values.
    if (!m_pAnim->isFinished() && !m_pAnim->isPaused()) {
      setColor(maskedColour(m_colour, m_pAnim->getColor(), m_pAnim->getColorMask()));
      setPosition(m_pAnim->getTranslate());
      setRotation(m_pAnim->getRotation());
      setScale(m_pAnim->getScale());
      setSkew(m_pAnim->getSkew());
    }
  }
  if (m_bMatrixDirty) updateMatrix();
}

void GxActor2DAttribute::setPosition(const TavVector2D& position) {
  m_position = position;
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::setScale(const TavVector2D& scale) {
  m_scale = scale;
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::setSkew(const TavVector2D& skew) {
  m_skew = skew;
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::setRotateCenter(const TavVector2D& centre) {
  m_rotateCenter = centre;
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::setRotation(float radians) {
  m_fRotation = radians;
  m_bMatrixDirty = true;
}

void GxActor2DAttribute::getLocalMatrix(TavMatrix2D& out) {
  if (m_bMatrixDirty) updateMatrix();
  out = m_localMatrix;
}

void GxActor2DAttribute::getWorldMatrix(TavMatrix2D& out) {
  TavMatrix2D local;
  getLocalMatrix(local);
  if (m_pParent) {
    // Climbs to the topmost parent, so the parent chain must not form a loop. With the parent at
    // (100, 0) scaled by 2 and this actor at (10, 0), the actor's origin lands at 100 + 2 * 10 =
    // 120.
    m_pParent->getWorldMatrix(out);
    out.multiply(local);
  } else {
    out = local;
  }
}

bool GxActor2DAttribute::hitTest(const TavVector2D& point, float threshold, float halfBox) {
  (void)point;
  (void)threshold;
  (void)halfBox;
  return false;
}

void GxActor2DAttribute::setColorBlend(uint8_t blend) {
  if (blend < 3) m_uColorBlend = blend;
}

void GxActor2DAttribute::updateMatrix() {
  TavMatrix2D m;
  m.translate(m_position);
  // The comparisons are exact: they only skip work.
  if (m_scale.x != 1.0f || m_scale.y != 1.0f) m.scale(m_scale);
  if (m_skew.x != 0.0f || m_skew.y != 0.0f) m.multiply(TavMatrix2D(1.0f, m_skew.x, m_skew.y, 1.0f, 0.0f, 0.0f));
  // With a rotation, the first translate of the block below cancels this one, leaving rotation *
  // translation(-centre). For position (50, 50), centre (10, 0) and a quarter turn, the point (20,
  // 0) becomes (10, 0), turns to (0, 10) and lands at (50, 60).
  m.translate(-m_rotateCenter);
  if (m_fRotation != 0.0f) {
    m.translate(m_rotateCenter);
    m.multiply(TavMatrix2D(std::cos(m_fRotation), std::sin(m_fRotation), -std::sin(m_fRotation),
                           std::cos(m_fRotation), 0.0f, 0.0f));
    m.translate(-m_rotateCenter);
  }
  m_localMatrix = m;
  m_bMatrixDirty = false;
}

void GxActor2DAttribute::setColor(const TavColour& colour) {
  if (colour.r == m_colour.r && colour.g == m_colour.g && colour.b == m_colour.b && colour.a == m_colour.a) return;
  // Stored before the hook runs, so an override reads the new colour.
  m_colour = colour;
  onColorChanged();
}

void GxActor2DAttribute::setAlpha(uint8_t alpha) {
  if (alpha == m_colour.a) return;
  m_colour.a = alpha;
  onColorChanged();
}

void GxActor2DAttribute::setAnim(const GxAnim* anim) {
  // The old animation goes before the copy is made, so anim must not be the one already attached.
  delete m_pAnim;
  m_pAnim = nullptr;
  if (!anim) return;
  m_pAnim = new GxAnim2DAttribute();
  if (const GxAnim2DAttribute* attribute = dynamic_cast<const GxAnim2DAttribute*>(anim)) {
    m_pAnim->copyFrom(*attribute);
  } else {
    m_pAnim->GxAnim::copyFrom(*anim);
  }
}

bool GxActor2DAttribute::setAnimName(const TavWString& name) {
  if (m_pAnim) {
    // Reusing the object keeps pointers taken from getAnim valid.
    m_pAnim->reset();
  } else {
    m_pAnim = new GxAnim2DAttribute();
  }
  m_pAnim->setName(name);
  return true;
}
