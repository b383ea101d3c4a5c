/*
 * Moves a group of actors behind an ink-shaped mask and fades that mask. The constructor builds a
 * blotch sprite over a random part of the map, adds it to the off-screen layer and fetches the
 * matching actors there through capture. update then turns progress into the sprite's colour blend
 * and alpha, and release runs capture the other way round to hand the actors back. Without the map
 * the sprite stays null and update only advances the progress.
 */
#include "game/frontend/BlotchText.h"

#include <cmath>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"

const char* const BlotchText::kBlotchMap = "UI_FrontendCommon/blotchmap.png";

namespace {

// Rotation, to either side of zero, up to which an actor's owner counts as upright; capture leaves
// the others where they are.
constexpr float kNoRotation = 0.001f;

GxTexture* findBlotchMap() {
  ResourceManager* resources = ResourceManager::getInstance();
  ResourceManager::Node* node = resources->findResource(TavWString(BlotchText::kBlotchMap));
  GxImageResource* image = node ? dynamic_cast<GxImageResource*>(node->value) : nullptr;
  return image ? image->getTexture() : nullptr;
}

}  // namespace

BlotchText::BlotchText(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer, bool reveal)
    : BufferedEffect(width, height, displayLayer, uiLayer), m_bReveal(reveal ? 1 : 0) {
  GxTexture* map = findBlotchMap();
  if (map && map->getWidth() > 0 && map->getHeight() > 0) {
    map->setWrap(true, true);
    m_pBlotchRes = new GxSpriteResource(map);
    m_pBlotchSprite = new GxActor2DSprite();
    m_pBlotchSprite->setSpriteResource(m_pBlotchRes);
    m_pBlotchSprite->setAnim(TavWString("def"));
    GxSpriteResource::ResAnim* anim = m_pBlotchRes->findAnim(TavWString("def"));
    if (anim && anim->getCells().size() > 0) {
      GxSpriteResource::ResCell& cell = anim->getCells()[0];
      TavRandom& random = TavRandom::getInstance();
      // A random window of the repeated map: the offset is the signed draw's remainder (folded
      // into the map, so the cell's unsigned offset stays inside it).
      const int32_t mapWidth = cell.width, mapHeight = cell.height;
      // For a map 256 wide, a draw of -300 leaves -44, which the fold below turns into 212.
      int32_t x = static_cast<int32_t>(random.nextInt()) % mapWidth;
      int32_t y = static_cast<int32_t>(random.nextInt()) % mapHeight;
      if (x < 0) x += mapWidth;
      if (y < 0) y += mapHeight;
      cell.x = static_cast<uint16_t>(x);
      cell.y = static_cast<uint16_t>(y);
      // The map's size had to be read before this, as the cell now takes the effect's size; past
      // the map's edge the wrap set above repeats the map.
      cell.width = static_cast<uint16_t>(width > 0 ? width : 1);
      cell.height = static_cast<uint16_t>(height > 0 ? height : 1);
    }
    m_pBlotchSprite->setBlendMode(GxLayer2D::kBlendMultiply);
    m_pOffscreenLayer->addActor(m_pBlotchSprite);
  } else {
    logMessage("WARNING: BlotchText: %s is not loaded - The content shows without the ink blotch", kBlotchMap);
  }
  // Inside the constructor this virtual call reaches BlotchText's own capture. update(0) then
  // gives the sprite its starting colour.
  capture(uiLayer, displayLayer, m_pOffscreenLayer);
  update(0.0f);
  setSpeed(0.5f);
}

BlotchText::~BlotchText() {
  delete m_pBlotchSprite;  // leaves the off-screen layer
  delete m_pBlotchRes;
}

void BlotchText::capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to) {
  GiveBack walk;
  GxLayer2D* dest = beginCapture(uiLayer, from, to, walk);
  if (!from) return;
  // A finished vanish hands its actors back with alpha 0, so that the content does not reappear
  // when the effect ends.
  const bool shown = !(m_fProgress >= 1.0f && !m_bReveal);
  UIActor* bgActor = uiLayer ? uiLayer->findActor(TavWString("bg")) : nullptr;
  GxActor2D* bg = bgActor ? bgActor->getGxActor2D() : nullptr;
  bool bgPassed = bg == nullptr;
  const GxLayer2D::ActorList& actors = from->getActors();
  for (auto* n = actors.begin(); n != actors.end();) {
    GxActor2D* actor = n->value;
    // Step on before removeActor takes this actor out of the list being walked.
    n = n->next;
    if (actor == m_pSprite || actor == m_pBlotchSprite) continue;
    if (uiLayer) {
      if (bg && actor == bg) {
        bgPassed = true;
        continue;
      }
      UIActor* owner = uiActorOf(uiLayer, actor);
      if (!owner || std::fabs(owner->getRotation()) > kNoRotation || !bgPassed) continue;
    }
    from->removeActor(actor);
    if (dest) dest->addActor(actor);
    actor->setAlpha(shown ? getSceneAlpha(actor) : 0);
    dest = countMoved(walk, to);
  }
}

void BlotchText::release() {
  m_bGiveBack = 1;
  // With no UI layer the owner and rotation tests are skipped, so everything but the effect's own
  // sprites goes back.
  capture(nullptr, m_pOffscreenLayer, m_pDisplayLayer);
}

bool BlotchText::update(float dt) {
  m_fProgress += dt * m_fSpeed;
  if (m_fProgress > 1.0f) m_fProgress = 1.0f;
  const float p = m_bReveal ? m_fProgress : 1.0f - m_fProgress;
  // At p = 0.25, a is 0.5025 and the alpha 126 with blend 2; at p = 0.75, a is 1.5075 and the
  // alpha 129 with blend 1.
  float a = p * kRevealFactor;
  if (m_pBlotchSprite) {
    if (a < 1.0f) {
      if (a < 0.0f) a = 0.0f;
      m_pBlotchSprite->setColorBlend(2);
      m_pBlotchSprite->setColor(TavColour(0, 0, 0, static_cast<uint8_t>((1.0f - a) * 255.0f)));
    } else {
      // At p = 1, a is 2.01, and 1.01 * 255 would no longer fit the 8-bit alpha.
      if (a > 2.0f) a = 2.0f;
      m_pBlotchSprite->setColorBlend(1);
      m_pBlotchSprite->setColor(TavColour(0, 0, 0, static_cast<uint8_t>((a - 1.0f) * 255.0f)));
    }
  }
  return m_fProgress < 1.0f;
}
