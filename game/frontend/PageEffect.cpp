/*
 * Turns a book page as an animated mesh. The PageEffect constructor moves the spread's actors into
 * an offscreen layer through capture, and its update passes the clamped progress to the mesh as a
 * time. PageMesh::update rebuilds the vertices from that time alone, and render draws them once
 * for each side, telling the shared shader through a flag which texture and culling to use.
 * PageMeshCurl drives the same mesh code with a time it makes from a sine. Finally release runs
 * capture in the other direction and takes the mesh off its layer.
 */
#include "game/frontend/PageEffect.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"

const char* const PageEffect::kFrontPages = "UI_FrontendCommon/Frontpages.png";
const char* const PageEffect::kBackPages = "UI_FrontendCommon/Backpages.png";

namespace {

constexpr float kPi = 3.14159265358979f;
// The cone's apex sits on the spine line, 1.7 below the row with y = 0, in units where the page
// height is 2. Being outside the page, it keeps the distance R in update at 1.7 or more, so x / R
// never divides by zero.
constexpr float kApexY = -1.7f;
// Eased time at which the page starts to swing about the spine; before it the page only curls. In
// raw time this is about 0.28, since 0.4 * 0.28 * 0.28 + 0.6 * 0.28 is about 0.2.
constexpr float kTurnStart = 0.2f;
constexpr int32_t kUVAttribute = 2;  // "UVS" in the grid's attribute table

// Gives null both when the resource is absent and when it is not an image, so callers need just
// one test.
GxTexture* findPicture(const char* resID) {
  ResourceManager::Node* node = ResourceManager::getInstance()->findResource(TavWString(resID));
  GxImageResource* image = node ? dynamic_cast<GxImageResource*>(node->value) : nullptr;
  return image ? image->getTexture() : nullptr;
}

}  // namespace

// The shader

void PageEffect::PageMesh::PageShader::apply() {
  GraphicsManager* graphics = GraphicsManager::getInstance();
  GxTexture* texture = m_bFrontPass ? m_pFrontTexture : m_pBackTexture;
  // Unit 0 reads the grid's texture coordinates; no other unit is used.
  graphics->setTextureUnitAttribute(0, kUVAttribute);
  for (uint32_t unit = 1; unit < GxGeomShader::kMaxUnits; ++unit) graphics->setTextureUnitAttribute(unit, -1);
  glActiveTexture(GL_TEXTURE0);
  graphics->bindTexture(texture);
  // Modulation multiplies the picture by the vertex colours, which is how the shading computed in
  // update reaches the screen.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glCullFace(m_bFrontPass ? GL_BACK : GL_FRONT);
}

void PageEffect::PageMesh::PageShader::restore() {
  glDisable(GL_CULL_FACE);
  GraphicsManager* graphics = GraphicsManager::getInstance();
  graphics->setTextureUnitAttribute(0, -1);
}

// The grid

PageEffect::PageMesh::PageMesh(bool mirrored, bool cornerCurl)
    : m_bMirrored(mirrored ? 1 : 0), m_bCornerCurl(cornerCurl ? 1 : 0) {
  m_fCols = static_cast<float>(kCols);
  m_fRows = static_cast<float>(kRows);
  // The textures must come first, because buildGrid takes the page size and texture range from the
  // back picture.
  loadPageTextures();
  buildGrid();
}

PageEffect::PageMesh::~PageMesh() {
  // Detach the geometry before deleting it, so that the base is not left with a pointer to freed
  // memory.
  setMesh(nullptr);
  delete m_pGeom;
}

void PageEffect::PageMesh::loadPageTextures() {
  m_shader.m_pFrontTexture = findPicture(kFrontPages);
  m_shader.m_pBackTexture = findPicture(kBackPages);
}

void PageEffect::PageMesh::clearPageTextures() {
  m_shader.m_pFrontTexture = nullptr;
  m_shader.m_pBackTexture = nullptr;
}

void PageEffect::PageMesh::buildGrid() {
  // The back picture's size; without it the page is a 1024 by 768 spread.
  const GxTexture* back = m_shader.m_pBackTexture;
  float uMax = 1.0f, vMax = 1.0f;
  if (back && back->getWidth() > 0 && back->getHeight() > 0) {
    m_fHalfWidth = static_cast<float>(back->getWidth()) * 0.5f;
    m_fHalfHeight = static_cast<float>(back->getHeight()) * 0.5f;
    // The picture may fill just part of a padded texture, so the coordinates stop at its real
    // edge: 768 texels padded to 1024 give 0.75.
    uMax = static_cast<float>(back->getWidth()) / static_cast<float>(back->getPaddedWidth());
    vMax = static_cast<float>(back->getHeight()) / static_cast<float>(back->getPaddedHeight());
  } else {
    m_fHalfWidth = 512.0f;
    m_fHalfHeight = 384.0f;
  }

  m_pGeom = new GxMesh(3, 1);
  m_pVerts = reinterpret_cast<float*>(m_pGeom->setVertexArray(0, "VERTEX", kVertexCount, 1, GxMesh::kUsagePosition, 0));
  m_pColours = m_pGeom->setVertexArray(1, "COLS", kVertexCount, 6, GxMesh::kUsageColour, 0);
  m_pUVs = reinterpret_cast<float*>(m_pGeom->setVertexArray(2, "UVS", kVertexCount, 1, GxMesh::kUsageTexCoord, 0));
  TAV_ASSERT_MSG(m_pVerts && m_pColours && m_pUVs, "Page mesh arrays");
  const float mirror = m_bMirrored ? -1.0f : 1.0f;
  for (int32_t i = 0; i < kVertexRows; ++i) {
    const float yn = 2.0f * static_cast<float>(i) / m_fRows - 1.0f;
    for (int32_t j = 0; j < kVertexCols; ++j) {
      const int32_t v = i * kVertexCols + j;
      // Column 0 lies at the far edge and column 1 on the spine, so a single quad column covers
      // the whole opposite page while the other 63 share the turning one.
      const float xn = j == 0 ? -1.0f * mirror : static_cast<float>(j - 1) / 63.0f * mirror;
      m_pVerts[v * 2] = xn * m_fHalfWidth;
      m_pVerts[v * 2 + 1] = -yn * m_fHalfHeight;
      float u;
      if (j == 0) {
        u = m_bMirrored ? uMax : 0.0f;
      } else {
        const float s = 2.0f * static_cast<float>(j - 1) / 63.0f - 1.0f;
        // Maps the turning page to its own half of the picture: columns 1 to 64 run from 0.5 to 1
        // times uMax, or from 0.5 down to 0 when mirrored.
        u = m_bMirrored ? uMax * (0.25f - 0.25f * s) : uMax * (0.25f * s + 0.75f);
      }
      m_pUVs[v * 2] = u;
      m_pUVs[v * 2 + 1] = (1.0f - yn) / 2.0f * vMax;
      for (int32_t c = 0; c < 4; ++c) m_pColours[v * 4 + c] = 255;
    }
  }

  uint16_t* indices = m_pGeom->allocateTriangles(kMaxTriangles);
  TAV_ASSERT_MSG(indices, "Page mesh indices");
  uint16_t count = 0;
  uint16_t* out = indices;
  for (int32_t k = 0; k < kRows; ++k) {
    for (int32_t l = 0; l < kCols; ++l) {
      if (m_bCornerCurl && !(l > kCurlCol && k < kCurlRow)) continue;
      const uint16_t a = static_cast<uint16_t>(k * kVertexCols + l);
      // Corner a + 65 is one row on and a + 66 is diagonal to a. Mirroring negates x and would
      // reverse the winding, so the last two indices of each triangle are swapped; otherwise
      // culling would show the wrong side in each pass.
      const uint16_t tri[6] = {
          a, static_cast<uint16_t>(m_bMirrored ? a + 66 : a + 1), static_cast<uint16_t>(m_bMirrored ? a + 1 : a + 66),
          a, static_cast<uint16_t>(m_bMirrored ? a + 65 : a + 66), static_cast<uint16_t>(m_bMirrored ? a + 66 : a + 65)};
      for (uint16_t index : tri) *out++ = index;
      count = static_cast<uint16_t>(count + 2);
    }
  }
  m_pGeom->setIndexSet(0, &m_shader, 0, count, 0, 0);
  setMesh(m_pGeom);
}

uint16_t PageEffect::PageMesh::getTriangleCount() const {
  const GxMesh::IndexSet* set = m_pGeom ? m_pGeom->getIndexSet(0) : nullptr;
  return set ? set->triangleCount : 0;
}

// Returns the position as last deformed by update, relative to the spread's centre. The indices
// are not checked: row must be 0 to 48 and col 0 to 64.
TavVector2D PageEffect::PageMesh::getVertex(int32_t row, int32_t col) const {
  const int32_t v = row * kVertexCols + col;
  return TavVector2D(m_pVerts[v * 2], m_pVerts[v * 2 + 1]);
}

TavVector2D PageEffect::PageMesh::getTexCoord(int32_t row, int32_t col) const {
  const int32_t v = row * kVertexCols + col;
  return TavVector2D(m_pUVs[v * 2], m_pUVs[v * 2 + 1]);
}

void PageEffect::PageMesh::getVertexColour(int32_t row, int32_t col, uint8_t rgba[4]) const {
  const int32_t v = row * kVertexCols + col;
  for (int32_t c = 0; c < 4; ++c) rgba[c] = m_pColours[v * 4 + c];
}

void PageEffect::PageMesh::shadeColour(float s, uint8_t rgba[4]) {
  const float g = std::fabs(s) + 0.125f;
  const int32_t c = g > 1.0f ? 255 : static_cast<int32_t>(g * 255.0f);
  const int32_t red = c * c / 255;
  rgba[0] = static_cast<uint8_t>(red);
  rgba[1] = static_cast<uint8_t>((red + c) / 2);
  rgba[2] = static_cast<uint8_t>(c);
  rgba[3] = 255;
}

// The shape depends on m_fTime, not on dt, so the time has to be set before this call.
void PageEffect::PageMesh::update(float dt) {
  (void)dt;
  const float t = m_fTime;
  const float te = 0.4f * t * t + 0.6f * t;
  float theta = 0.0f;
  if (te >= kTurnStart && !m_bCornerCurl) {
    const float q = (te - kTurnStart) / (1.0f - kTurnStart);
    // Squaring q makes the swing start gently: eased time 0.6 gives q = 0.5 and a turn of 45
    // degrees, and 1 gives the full 180.
    theta = kPi * q * q;
  }
  m_fTheta = theta;
  const float e = 2.0f * te - 1.0f;
  // Half-angle of the cone the paper is wrapped on. It is 90 degrees at both ends, where the
  // formulas below return the flat page, and narrows to 18 degrees at eased time 0.5, the tightest
  // curl.
  const float A = kPi / 10.0f + (kPi / 2.0f - kPi / 10.0f) * (e * e * e * e);
  const float sinA = std::sin(A), cosA = std::cos(A);
  const float sinT = std::sin(theta), cosT = std::cos(theta);
  const float side = m_bMirrored ? -0.5f : 0.5f;
  const float mirror = m_bMirrored ? -1.0f : 1.0f;
  float q = (theta - 2.0f * kPi / 5.0f) / (3.0f * kPi / 5.0f);
  // The opposite page stays fully lit until the turn passes 72 degrees, then darkens under the
  // falling page. Starting from 0.875 causes no jump, because shadeColour adds 0.125. At 126
  // degrees q is 0.5 and the shade 0.375.
  const float edgeShade = q <= 0.0f ? 1.0f : std::fmax(0.0f, 0.875f - q);

  for (int32_t i = 0; i < kVertexRows; ++i) {
    for (int32_t j = 0; j < kVertexCols; ++j) {
      if (m_bCornerCurl && !(j > kCurlCol && i < kCurlRow)) continue;
      const float x = j >= 1 ? 2.0f * static_cast<float>(j - 1) / 63.0f : 0.0f;
      const float y = 2.0f * static_cast<float>(i) / 48.0f;
      const float R = std::sqrt(x * x + (y - kApexY) * (y - kApexY));
      const float r = R * sinA;
      // Angle around the cone, chosen so that the arc r * beta equals R * asin(x / R), the arc on
      // the flat sheet. The paper therefore bends without stretching.
      const float beta = std::asin(x / R) / sinA;
      const float x1 = r * std::sin(beta);
      const float y1 = R + kApexY - r * (1.0f - std::cos(beta)) * sinA;
      const float z1 = r * (1.0f - std::cos(beta)) * cosA;
      // The doubled atan2 recovers roughly beta, so the shade is the cosine of the curl angle plus
      // the turn angle. When the page is flat cosA is near zero and cannot be a divisor, so the
      // turn alone sets the shade.
      float s = cosA > 0.00001f ? std::cos(2.0f * std::atan2(z1 / cosA, x1 + 0.001f) + theta) : cosT;
      float x2 = x1 * cosT - z1 * sinT;
      const float y2 = y1;
      const float z2 = x1 * sinT + z1 * cosT;
      // Perspective from a viewpoint 8 units above the page: a point lifted to z2 = 2 is enlarged
      // by 8 / 6. The corner curl goes without it.
      const float k = m_bCornerCurl ? 1.0f : 8.0f / (8.0f - z2);
      // Column 0 belongs to the page that does not move, so its x is pinned to the outer edge,
      // whatever the turn.
      if (j == 0) {
        x2 = -2.0f;
        s = edgeShade;
      }
      float X = x2 * side * k * m_fHalfWidth;
      float Y = (1.0f - y2) * k * m_fHalfHeight;
      uint8_t rgba[4];
      shadeColour(s, rgba);
      if (m_bCornerCurl) {
        const float flatY = 1.0f - 2.0f * static_cast<float>(i) / 48.0f;
        const float flatX = (j == 0 ? -1.0f : static_cast<float>(j - 1) / 63.0f) * mirror;
        // Weight of the curl against the flat grid: 1 at the outer corner, 0.25 at row 5, column
        // 54, and falling to 0 at row 10 or column 44. The lifted part thus joins the untouched
        // vertices without a step.
        const float w = (1.0f - static_cast<float>(i) / 10.0f) * static_cast<float>(j - kCurlCol) / 20.0f;
        Y = Y * w + (1.0f - w) * flatY * m_fHalfHeight;
        X = X * w + (1.0f - w) * flatX * m_fHalfWidth;
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
      }
      const int32_t v = i * kVertexCols + j;
      m_pVerts[v * 2] = X;
      m_pVerts[v * 2 + 1] = Y;
      for (int32_t c = 0; c < 4; ++c) m_pColours[v * 4 + c] = rgba[c];
    }
  }
}

void PageEffect::PageMesh::render() {
  if (!isVisible()) return;
  m_shader.m_bFrontPass = 1;
  // Each pass is skipped when its texture is null. The flag must be set before the draw, since the
  // shader's apply reads it.
  if (m_shader.m_pFrontTexture) GxActor2DMesh::render();
  m_shader.m_bFrontPass = 0;
  if (m_shader.m_pBackTexture) GxActor2DMesh::render();
}

// The corner curl

PageMeshCurl::PageMeshCurl(bool mirrored) : PageMesh(mirrored, true) {}

void PageMeshCurl::update(float dt) {
  const float p0 = m_fPhase;
  m_fPhase += dt * m_random.range(1.9f, 3.6f);
  const float t = std::sin(m_fPhase);
  if (t < 0.0f) {
    m_fTime = 0.0f;
    // Down with an amplitude above the limit: the corner bounces back lower. The sine of the
    // phase before, truncated to an integer, is not negative unless it is exactly -1, so the
    // bounce also cuts a freshly drawn amplitude before its first lift: the corner stays low.
    if (m_fAmplitude > 0.07f && static_cast<int32_t>(std::sin(p0)) >= 0) {
      m_fAmplitude *= 0.6f;
      // Going back half a turn makes the sine positive again, so the next lift starts at once. An
      // amplitude of 0.16 drops to 0.096, then to 0.0576, which is below the limit and ends the
      // bouncing.
      m_fPhase -= kPi;
    } else if (m_fPause > 0.0f) {
      m_fPause -= dt;
      // Restoring the old phase holds the motion at the edge of the downward half until the pause
      // has run out.
      m_fPhase = p0;
    } else {
      m_fAmplitude = m_random.range(0.05f, 0.16f);
    }
  } else {
    m_fTime = m_fAmplitude * t * t;
    // Redrawn on every lifted update, so the value from the last one becomes the length of the
    // rest.
    m_fPause = m_random.range(0.6f, 3.6f);
  }
  // Must follow the choice of m_fTime, from which the base computes the vertices.
  PageMesh::update(dt);
}

void PageMeshCurl::render() {
  if (m_fTime > 0.0f) PageMesh::render();
}

// The effect

PageEffect::PageEffect(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer, bool forward)
    : BufferedEffect(width, height, displayLayer, uiLayer), m_bForward(forward ? 1 : 0) {
  // The mesh shows the captured texture in place of the sprite.
  if (m_pDisplayLayer) m_pDisplayLayer->removeActor(m_pSprite);
  m_pPageMesh = new PageMesh(!forward, false);
  m_pPageMesh->setPosition(TavVector2D(kSpineX, kSpineY));
  if (m_pDisplayLayer) m_pDisplayLayer->addActor(m_pPageMesh);
  // Replaces the front picture loaded by the mesh itself; that picture goes into the offscreen
  // layer as the paper instead.
  m_pPageMesh->setFrontTexture(m_pTexture);

  GxTexture* front = findPicture(kFrontPages);
  int32_t hw = 0, hh = 0;
  if (front) {
    m_pPageRes = new GxSpriteResource(front);
    m_pPageSprite = new GxActor2DSprite();
    m_pPageSprite->setSpriteResource(m_pPageRes);
    m_pPageSprite->setAnim(TavWString("def"));
    m_pPageSprite->setPosition(TavVector2D(0.0f, 0.0f));
    m_pOffscreenLayer->addActor(m_pPageSprite);
    hw = static_cast<int32_t>(front->getWidth()) >> 1;
    hh = static_cast<int32_t>(front->getHeight()) >> 1;
  } else {
    logMessage("WARNING: PageEffect: %s is not loaded - The page turns without its paper", kFrontPages);
  }
  // Screen position of the front picture's top-left corner when centred on the spine. A 1024 by
  // 768 picture gives (-1, -37), so an actor at (511, 347) is captured at (512, 384).
  m_vOffset = TavVector2D(kSpineX - static_cast<float>(hw), kSpineY - static_cast<float>(hh));
  // Needs the offset, mesh and page sprite set up above, as capture shifts actors by the first and
  // skips the other two.
  capture(uiLayer, displayLayer, m_pOffscreenLayer);
  update(0.0f);
  setSpeed(0.5f);
}

PageEffect::~PageEffect() {
  delete m_pPageMesh;  // leaves its layer
  // The sprite goes before the resource it was given.
  delete m_pPageSprite;
  delete m_pPageRes;
}

void PageEffect::capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to) {
  GiveBack walk;
  GxLayer2D* dest = beginCapture(uiLayer, from, to, walk);
  if (!from) return;
  UIActor* bgActor = uiLayer ? uiLayer->findActor(TavWString("bg")) : nullptr;
  GxActor2D* bg = bgActor ? bgActor->getGxActor2D() : nullptr;
  // With a background actor, only UI actors listed after it are moved; without one, the test is
  // open from the start.
  bool bgPassed = bg == nullptr;
  const GxLayer2D::ActorList& actors = from->getActors();
  for (auto* n = actors.begin(); n != actors.end();) {
    GxActor2D* actor = n->value;
    // Step on before the actor is removed, since removal takes its node out of the list being
    // walked.
    n = n->next;
    if (actor == m_pSprite || actor == m_pPageSprite || actor == m_pPageMesh) continue;
    if (uiLayer) {
      if (bg && actor == bg) {
        bgPassed = true;
        continue;
      }
      if (!uiActorOf(uiLayer, actor) || !bgPassed) continue;
    }
    from->removeActor(actor);
    // Progress selects the direction: below 1 the actor moves into picture coordinates with its
    // alpha kept or looked up, while at 1 the offset is added back and the actor returns fully
    // transparent.
    if (m_fProgress < 1.0f) {
      actor->setPosition(actor->getPosition() - m_vOffset);
      actor->setAlpha(actor->isVisible() ? actor->getColor().a : getSceneAlpha(actor));
    } else {
      actor->setPosition(actor->getPosition() + m_vOffset);
      actor->setAlpha(0);
    }
    if (dest) dest->addActor(actor);
    // The target for the next actor comes from countMoved, so dest may change during the walk.
    dest = countMoved(walk, to);
  }
}

// Returns true while the turn is running. The clamp keeps the mesh time at 1 or below, so the page
// cannot swing past 180 degrees; the vertices change in the mesh's own update.
bool PageEffect::update(float dt) {
  m_fProgress += dt * m_fSpeed;
  if (m_fProgress > 1.0f) m_fProgress = 1.0f;
  m_pPageMesh->setTime(m_fProgress);
  return m_fProgress < 1.0f;
}

void PageEffect::release() {
  m_bGiveBack = 1;
  // Without a UI layer the background and UI filters are off, so everything but the effect's own
  // actors goes back.
  capture(nullptr, m_pOffscreenLayer, m_pDisplayLayer);
  m_pPageMesh->removeFromLayer();
}
