/*
 * Moves actors between 2D layers so that a group can be drawn into a texture and shown through one
 * sprite. The constructor builds the texture, the sprite and the off-screen layer; the destructor
 * takes them down again. A capture pass calls beginCapture once and countMoved after each moved
 * actor, and both read m_bGiveBack to decide whether the pass records a source or walks the
 * recorded ones back.
 */
#include "game/framework/BufferedEffect.h"

#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"

namespace {

BufferedEffect::SceneQuery s_sceneQuery = nullptr;

}  // namespace

void BufferedEffect::setSceneQuery(SceneQuery query) { s_sceneQuery = query; }

BufferedEffect::BufferedEffect(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer)
    : m_pUILayer(uiLayer), m_pDisplayLayer(displayLayer), m_iWidth(width), m_iHeight(height) {
  // A zero or negative size becomes 1, so the texture is never requested with an empty side;
  // m_iWidth and m_iHeight keep the values as passed.
  const uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 1u;
  const uint32_t h = height > 0 ? static_cast<uint32_t>(height) : 1u;
  m_pTexture = new GxRenderedTexture(w, h);
  m_pSpriteRes = new GxSpriteResource(m_pTexture);
  m_pSprite = new GxActor2DSprite();
  m_pSprite->setSpriteResource(m_pSpriteRes);
  m_pSprite->setAnim(TavWString("def"));
  if (m_pDisplayLayer) m_pDisplayLayer->addActor(m_pSprite);
  m_pOffscreenLayer = new GxLayer2D();
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) {
    graphics->addLayer(m_pOffscreenLayer);
    graphics->moveLayerToBottom(m_pOffscreenLayer);
  }
  m_pOffscreenLayer->setRenderTarget(0, m_pTexture);
}

BufferedEffect::~BufferedEffect() {
  if (m_pOffscreenLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(m_pOffscreenLayer);
    delete m_pOffscreenLayer;  // detaches whatever is still listed
  }
  // Users go before what they use: the sprite refers to the resource, and the resource to the
  // texture. After the default constructor all three are null and the deletes do nothing.
  delete m_pSprite;  // leaves its layer
  delete m_pSpriteRes;
  delete m_pTexture;
}

GxLayer2D* BufferedEffect::beginCapture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to, GiveBack& walk) {
  if (uiLayer && uiLayer != m_pUILayer) m_pUILayer = uiLayer;
  // The recorded counts are only read, not used up, so each pass that gives back starts at the
  // first entry again.
  walk.entry = 0;
  walk.left = 0;
  walk.layer = to;
  if (!m_bGiveBack) {
    m_aSources.add(Source{from, 0});
    return to;
  }
  // The first entry that captured something.
  while (walk.entry < m_aSources.size() && m_aSources[walk.entry].count <= 0) ++walk.entry;
  if (walk.entry < m_aSources.size()) {
    walk.left = m_aSources[walk.entry].count;
    walk.layer = m_aSources[walk.entry].layer;
  }
  return walk.layer;
}

GxLayer2D* BufferedEffect::countMoved(GiveBack& walk, GxLayer2D* to) {
  if (!m_bGiveBack) {
    // The entry that beginCapture added for this pass is the last one.
    ++m_aSources[m_aSources.size() - 1].count;
    return walk.layer;
  }
  if (walk.entry >= m_aSources.size()) return to;  // more than was taken: the caller's layer
  // With sources (A, 2), (B, 0), (C, 1) the first two actors go to A, the second call then skips B
  // and answers C, and the third call answers the caller's layer.
  if (--walk.left > 0) return walk.layer;
  // This source is complete: the next one that captured something.
  ++walk.entry;
  while (walk.entry < m_aSources.size() && m_aSources[walk.entry].count <= 0) ++walk.entry;
  if (walk.entry < m_aSources.size()) {
    walk.left = m_aSources[walk.entry].count;
    walk.layer = m_aSources[walk.entry].layer;
  } else {
    walk.layer = to;
  }
  return walk.layer;
}

void BufferedEffect::moveActor(GxActor2D* actor, GxLayer2D* from, GxLayer2D* dest) {
  if (from) from->removeActor(actor);
  if (dest) dest->addActor(actor);
}

UIActor* BufferedEffect::uiActorOf(UILayer* layer, GxActor2D* actor) {
  const UILayer::ActorList& list = layer->getActorList();
  for (UILayer::ActorNode* n = list.begin(); n != list.end(); n = n->next) {
    if (n->value->getGxActor2D() == actor) return n->value;
    const UIActorText* text = dynamic_cast<const UIActorText*>(n->value);
    if (text && text->getTextActor() == actor) return n->value;
  }
  return nullptr;
}

void BufferedEffect::capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to) {
  GiveBack walk;
  GxLayer2D* dest = beginCapture(uiLayer, from, to, walk);
  // Tested after beginCapture, so a capturing pass without a source layer still records an entry;
  // its count stays 0 and giving back skips it.
  if (!from) return;
  // The list changes while it is walked: take the next node first.
  const GxLayer2D::ActorList& actors = from->getActors();
  for (auto* n = actors.begin(); n != actors.end();) {
    GxActor2D* actor = n->value;
    n = n->next;
    if (!dynamic_cast<GxActor2DText*>(actor)) continue;
    from->removeActor(actor);
    actor->setAnim(nullptr);
    if (dest) dest->addActor(actor);
    actor->setVisible(true);
    // The answer is the destination of the next text actor, so this must follow the move of the
    // current one.
    dest = countMoved(walk, to);
  }
}

uint8_t BufferedEffect::getSceneAlpha(GxActor2D* actor) const {
  // Without a UI layer or a query nothing can rule a scene out, so the actor stays opaque.
  if (!m_pUILayer || !s_sceneQuery) return 255;
  const UILayer::ActorList& list = m_pUILayer->getActorList();
  for (UILayer::ActorNode* n = list.begin(); n != list.end(); n = n->next) {
    if (n->value->getGxActor2D() != actor) continue;
    const UIAttribute* scene = n->value->getAttribute("sceneName");
    if (scene && !scene->m_value.isEmptyString() && !s_sceneQuery(scene->m_value)) return 0;
    return 255;
  }
  return 255;
}
