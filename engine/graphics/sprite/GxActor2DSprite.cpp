#include "engine/graphics/sprite/GxActor2DSprite.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/object/Assert.h"
#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
constexpr const char* kNoResAnim = "m_pResAnim is NULL in GxActor2DSprite::render()";

// The integer part of a frame, as the cell lookup takes it (a negative frame shows no cell).
uint32_t cellFrame(float frame) { return frame >= 0.0f ? static_cast<uint32_t>(frame) : UINT32_MAX; }
}  // namespace

GxActor2DSprite::GxActor2DSprite() : m_pResource(nullptr), m_pCurrent(m_anims.end()) {
  setColor(TavColour(255, 255, 255, 255));
  reset();
}

GxActor2DSprite::~GxActor2DSprite() { clearAnims(); }

void GxActor2DSprite::reset() {
  clearAnims();
  GxActor2D::reset();
}

void GxActor2DSprite::clearAnims() {
  m_pResource = nullptr;
  for (auto* node = m_anims.begin(); node != m_anims.end(); node = m_anims.next(node)) {
    if (GxSpriteResource::ResAnim* resAnim = node->value->getResAnim()) resAnim->stopMovie();
  }
  m_anims.deleteAll();
  m_pCurrent = m_anims.end();
}

void GxActor2DSprite::setSpriteResource(GxSpriteResource* resource) {
  clearAnims();
  if (!resource) return;
  m_pResource = resource;
  const GxSpriteResource::AnimMap& resAnims = resource->getAnimations();
  for (auto* node = resAnims.begin(); node != resAnims.end(); node = resAnims.next(node)) {
    GxAnim2DSprite* anim = new GxAnim2DSprite(this);
    anim->setResAnim(node->value);
    anim->copyFrom(*node->value);
    m_anims.insert(anim, node->key);
    node->value->startMovie();
  }
  m_pCurrent = m_anims.begin();
}

void GxActor2DSprite::setAnim(const TavWString& name) {
  AnimMap::Node* node = m_anims.find(name);
  if (node == m_anims.end()) return;
  m_pCurrent = node;
  node->value->rewind();
}

GxAnim2DSprite* GxActor2DSprite::getCurrentAnim() const {
  return m_pCurrent != m_anims.end() ? m_pCurrent->value : nullptr;
}

void GxActor2DSprite::update(float dt) {
  if (GxAnim2DSprite* anim = getCurrentAnim()) anim->update(dt);
}

GxSpriteResource::ResCell* GxActor2DSprite::currentCell() const {
  GxAnim2DSprite* anim = getCurrentAnim();
  if (!anim) return nullptr;
  GxSpriteResource::ResAnim* resAnim = anim->getResAnim();
  TAV_ASSERT_MSG(resAnim != nullptr, kNoResAnim);
  if (!resAnim) return nullptr;
  GxSpriteResource::ResCell* cell = resAnim->getCell(cellFrame(anim->getFrame()));
  return cell && cell->texture ? cell : nullptr;
}

void GxActor2DSprite::render() {
  if (!isVisible()) return;
  // A movie animation shows its newest picture, and nothing until it has one.
  if (GxAnim2DSprite* anim = getCurrentAnim()) {
    if (GxSpriteResource::ResAnim* resAnim = anim->getResAnim()) {
      if (!resAnim->updateMovie()) return;
    }
  }
  const GxSpriteResource::ResCell* cell = currentCell();
  if (!cell) return;
  const TavColour& colour = getColor();
  if (colour.a < 1 && getBlendMode() == 0 && getColorBlend() == 0) return;
  TavMatrix2D world, own;
  getWorldMatrix(world);
  cell->getMatrix(own);
  world.multiply(own);
  const int16_t width = static_cast<int16_t>(cell->width), height = static_cast<int16_t>(cell->height);
  GraphicsManager::getInstance()->drawTexturedQuad(cell->texture, static_cast<int16_t>(cell->x),
                                                   static_cast<int16_t>(cell->y), width, height, 0, 0, width, height,
                                                   world, colour.r, colour.g, colour.b, colour.a, getColorBlend());
}

bool GxActor2DSprite::addDrawState(DrawStamp& stamp) {
  // A subclass may draw more than this class knows of: it tells its own state, or nothing.
  if (typeid(*this) != typeid(GxActor2DSprite)) return false;
  addAttributeState(stamp);
  if (!isVisible()) return true;
  GxAnim2DSprite* anim = getCurrentAnim();
  GxSpriteResource::ResAnim* resAnim = anim ? anim->getResAnim() : nullptr;
  if (resAnim && resAnim->isMovie()) return false;
  const GxSpriteResource::ResCell* cell = resAnim ? currentCell() : nullptr;
  stamp.add(cell != nullptr);
  if (!cell) return true;
  const GxTexture* texture = cell->texture;
  stamp.add(texture);
  stamp.add(texture->getContentSerial());
  const uint16_t box[4] = {cell->x, cell->y, cell->width, cell->height};
  stamp.addBytes(box, sizeof(box));
  TavMatrix2D own;
  cell->getMatrix(own);
  const float matrix[6] = {own.a, own.b, own.c, own.d, own.tx, own.ty};
  stamp.addBytes(matrix, sizeof(matrix));
  return true;
}

const GxSpriteResource::ResCell* GxActor2DSprite::opaqueRectangleCell(TavMatrix2D& world) {
  if (!isVisible() || getBlendMode() != GxLayer2D::kBlendNormal || getColorBlend() != GraphicsManager::kBlendModulate ||
      getColor().a != 255)
    return nullptr;
  GxAnim2DSprite* anim = getCurrentAnim();
  GxSpriteResource::ResAnim* resAnim = anim ? anim->getResAnim() : nullptr;
  if (!resAnim || resAnim->isMovie()) return nullptr;
  const GxSpriteResource::ResCell* cell = currentCell();
  if (!cell || cell->width == 0 || cell->height == 0) return nullptr;
  const GxTexture* texture = cell->texture;
  if (!texture->isOpaque() || texture->isOneDimensional()) return nullptr;

  // The quad must stay an unturned, unmirrored rectangle.
  TavMatrix2D own;
  getWorldMatrix(world);
  cell->getMatrix(own);
  world.multiply(own);
  if (world.b != 0.0f || world.c != 0.0f || !(world.a > 0.0f) || !(world.d > 0.0f)) return nullptr;
  // Shrunk, a mipmapped texture reads its smaller levels, whose edges mix in the padding.
  if (texture->isMipmapped() && (world.a < 1.0f || world.d < 1.0f)) return nullptr;
  return cell;
}

namespace {
// Linear filtering blends each pixel centre's texel with its neighbours: along one axis, the
// texel positions first and last (in texels of the storage, first <= last) read only the
// picture's texels when the neighbour of the last centre is still in the picture, unless the
// picture fills its storage to that edge (the texture clamps there). Before the first texel
// centre the neighbour is the clamped first texel, or the last stored one where the texture
// repeats: the picture must fill its storage then, or the first centres stay past the first
// texel's centre.
bool filtersInsidePicture(double first, double last, uint32_t size, uint32_t paddedSize) {
  return size == paddedSize || (first >= 0.5 && last <= static_cast<double>(size) - 0.5);
}
}  // namespace

bool GxActor2DSprite::coversOpaquely(float width, float height, float insetX, float insetY) {
  TavMatrix2D world;
  const GxSpriteResource::ResCell* cell = opaqueRectangleCell(world);
  if (!cell) return false;
  const GxTexture* texture = cell->texture;
  const float left = world.tx, top = world.ty;
  const float right = left + world.a * cell->width, bottom = top + world.d * cell->height;
  if (!(left <= 0.0f && top <= 0.0f && right >= width && bottom >= height)) return false;

  // The first and last pixel centres lie half a window pixel inside the window's edges.
  const float firstU = cell->x + (insetX - left) / world.a;
  const float firstV = cell->y + (insetY - top) / world.d;
  const float lastU = cell->x + (width - insetX - left) / world.a;
  const float lastV = cell->y + (height - insetY - top) / world.d;
  return filtersInsidePicture(firstU, lastU, texture->getWidth(), texture->getPaddedWidth()) &&
         filtersInsidePicture(firstV, lastV, texture->getHeight(), texture->getPaddedHeight());
}

bool GxActor2DSprite::paintsOpaquely(float scaleX, float scaleY, uint32_t windowWidth, uint32_t windowHeight) {
  // A derived class may draw more than this class knows of.
  if (typeid(*this) != typeid(GxActor2DSprite)) return false;
  if (!(scaleX > 0.0f) || !(scaleY > 0.0f)) return false;
  TavMatrix2D world;
  const GxSpriteResource::ResCell* cell = opaqueRectangleCell(world);
  if (!cell) return false;
  const GxTexture* texture = cell->texture;

  // The pixel centres the quad covers along one axis, in window pixels (centres on the first
  // edge belong to the quad, those on the last edge do not), and inside the window; the cell
  // texels they fall on. An axis without a covered centre draws nothing.
  struct Span {
    double first, last;
    bool empty;
  };
  const auto span = [](double start, double length, double scale, uint32_t window, double cellStart, double stretch) {
    const double edge0 = start * scale, edge1 = (start + length) * scale;
    const double centre0 = std::max(std::ceil(edge0 - 0.5) + 0.5, 0.5);
    const double centre1 = std::min(std::ceil(edge1 - 0.5) - 0.5, static_cast<double>(window) - 0.5);
    if (centre0 > centre1) return Span{0.0, 0.0, true};
    return Span{cellStart + (centre0 / scale - start) / stretch, cellStart + (centre1 / scale - start) / stretch, false};
  };
  const Span u = span(world.tx, double(world.a) * cell->width, scaleX, windowWidth, cell->x, world.a);
  const Span v = span(world.ty, double(world.d) * cell->height, scaleY, windowHeight, cell->y, world.d);
  if (u.empty || v.empty) return true;
  return filtersInsidePicture(u.first, u.last, texture->getWidth(), texture->getPaddedWidth()) &&
         filtersInsidePicture(v.first, v.last, texture->getHeight(), texture->getPaddedHeight());
}

bool GxActor2DSprite::hitTestPixel(float x, float y, float threshold, const TavVector2D& margin) {
  const GxSpriteResource::ResCell* cell = currentCell();
  if (!cell) return false;
  TavMatrix2D world, own;
  getWorldMatrix(world);
  cell->getMatrix(own);
  world.multiply(own);
  const TavVector2D p = world.inverse().transformPoint(TavVector2D(x, y));
  const float u = p.x, v = p.y;
  // A matrix that flattens the cell (a scale of 0) maps no point into it.
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  const bool outside = u - margin.x > cell->width || u + margin.x < 0.0f || v - margin.y > cell->height ||
                       v + margin.y < 0.0f;
  if (threshold == 0.0f || outside) return !outside;

  const GxTexture* texture = cell->texture;
  // getAlphaAt answers -1 for a texture that keeps neither its pixels nor a mask.
  if (texture->getAlphaAt(0) < 0) return true;
  const uint64_t last = static_cast<uint64_t>(texture->getPaddedWidth()) * texture->getPaddedHeight() - 1;
  const float limit = threshold * 255.0f;
  for (int32_t dx = static_cast<int32_t>(-margin.x); static_cast<float>(dx) <= margin.x; ++dx) {
    // Only the cell's own pixels count: in a sheet the pixels beside it belong to other cells.
    const float cu = static_cast<float>(dx) + u;
    if (cu < 0.0f || cu >= static_cast<float>(cell->width)) continue;
    for (int32_t dy = static_cast<int32_t>(-margin.y); static_cast<float>(dy) <= margin.y; ++dy) {
      const float cv = static_cast<float>(dy) + v;
      if (cv < 0.0f || cv >= static_cast<float>(cell->height)) continue;
      const int64_t px = static_cast<int64_t>(cu + cell->x);
      const int64_t py = static_cast<int64_t>(cv + cell->y);
      // A point past a row's end reads the start of the next row; the index stays in storage.
      uint64_t index = static_cast<uint64_t>(py * static_cast<int64_t>(texture->getPaddedWidth()) + px);
      if (index > last) index = last;
      if (static_cast<float>(texture->getAlphaAt(static_cast<uint32_t>(index))) >= limit) return true;
    }
  }
  return false;
}

void GxActor2DSprite::getCellSize(TavVector2D& out) const {
  const GxSpriteResource::ResCell* cell = currentCell();
  if (cell) {
    out.set(cell->width, cell->height);
  } else {
    out.set(0.0f, 0.0f);
  }
}

void GxActor2DSprite::getCellRefPixel(TavVector2D& out) const {
  const GxSpriteResource::ResCell* cell = currentCell();
  if (cell) {
    out = cell->refpixel;
  } else {
    out.set(0.0f, 0.0f);
  }
}

uint16_t GxActor2DSprite::getRows() const {
  GxAnim2DSprite* anim = getCurrentAnim();
  GxSpriteResource::ResAnim* resAnim = anim ? anim->getResAnim() : nullptr;
  return resAnim ? resAnim->getRows() : 0;
}

uint16_t GxActor2DSprite::getCols() const {
  GxAnim2DSprite* anim = getCurrentAnim();
  GxSpriteResource::ResAnim* resAnim = anim ? anim->getResAnim() : nullptr;
  return resAnim ? resAnim->getCols() : 0;
}
