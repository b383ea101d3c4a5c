#include "tools/showcase/SampleShowcase.h"

#include "app/ShellModules.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/TavRect.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "tools/showcase/SampleLayer.h"

namespace {

struct Panel {
  const char* layer;
  TavColour colour;
};
const Panel kPanels[] = {{"GameLayer", TavColour(230, 40, 40, 255)}, {"second", TavColour(40, 200, 60, 255)}};

// Dark boxes drawn below a layer's actors, so that its texts read over the sample layer.
struct Backdrop {
  const char* layer;
  float x, y, width, height;
};
const Backdrop kBackdrops[] = {{"GameLayer", 16.0f, 516.0f, 992.0f, 48.0f},
                               {"keyboard", 130.0f, 392.0f, 764.0f, 300.0f}};
const TavColour kBackdropColour(24, 24, 32, 255);
// The layers whose text actors with a border get a cap drawn under that border (the keys).
const char* const kCapLayers[] = {"GameLayer", "keyboard"};
const TavColour kCapColour(70, 72, 96, 255);

// Starts the marquee of each text actor that names one ("marquee": speed, clip width, clip height).
void startMarquees(UILayer* layer) {
  const UILayer::ActorList& actors = layer->getActorList();
  for (UILayer::ActorNode* n = actors.begin(); n != actors.end(); n = n->next) {
    UIActorText* text = dynamic_cast<UIActorText*>(n->value);
    UIAttribute* marquee = text ? text->getAttribute("marquee") : nullptr;
    if (!marquee) continue;
    TavArray<float> v;
    marquee->asRealArray(v);
    if (v.size() != 3 || !(v[0] > 0.0f) || !(v[1] > 0.0f && v[1] <= 4096.0f) || !(v[2] > 0.0f && v[2] <= 4096.0f)) {
      logMessage("WARNING: UI: a marquee needs a speed, a clip width and a clip height - Skipped");
      continue;
    }
    text->startScroll(v[0], static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
  }
}

}  // namespace

SampleShowcase::SampleShowcase() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
}

SampleShowcase::~SampleShowcase() {
  delete m_pShowcase;  // leaves the graphics lists
  // The UI still exists here: each panel leaves its layer before it goes.
  for (uint32_t i = 0; i < m_panels.size(); ++i) {
    m_panels[i].layer->removeActor(m_panels[i].rect);
    delete m_panels[i].rect;
  }
}

void SampleShowcase::load() {
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(TavWString("States"), false, false);
  resources->loadPackage(TavWString("Sound"), false, false);
}

void SampleShowcase::initState() {
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (!m_pShowcase && graphics) {
    m_pShowcase = new SampleLayer();
    graphics->addLayer(m_pShowcase);
  }
  initFromXML(TavWString(kStatePath));
  addLayers();
  // The ambient overlays come up over two seconds from nothing (whatever the menu beneath left
  // them at) and the torch glow lights under the cursor.
  setOverlayFade(0.0f, 1.0e6f);
  updateOverlays(1.0f);
  setOverlayFade(1.0f, 0.5f);
  setTorchSwitch(1.0f);
  // The panels of a UI built before (a reload): their layers went with that UI.
  for (uint32_t i = 0; i < m_panels.size(); ++i) delete m_panels[i].rect;
  m_panels.clear();
  for (const Panel& panel : kPanels) {
    UILayer* layer = m_pUIManager->getLayer(TavWString(panel.layer));
    if (!layer) continue;
    startMarquees(layer);
    addPanel(layer, TavRect(kPanelX, kPanelY, kPanelSize, kPanelSize), panel.colour, false);
  }
  for (const char* id : kCapLayers) {
    UILayer* layer = m_pUIManager->getLayer(TavWString(id));
    if (!layer) continue;
    for (UILayer::ActorNode* n = layer->getActorList().begin(); n != layer->getActorList().end(); n = n->next) {
      const TavRect& border = n->value->getBorder();
      if (!dynamic_cast<UIActorText*>(n->value) || border.width <= 0.0f || border.height <= 0.0f) continue;
      const TavVector2D at = n->value->getUIPosition() + n->value->getPosition();
      addPanel(layer, TavRect(at.x + border.x, at.y + border.y, border.width, border.height), kCapColour, true);
    }
  }
  // Below the caps.
  for (const Backdrop& backdrop : kBackdrops) {
    UILayer* layer = m_pUIManager->getLayer(TavWString(backdrop.layer));
    if (!layer) continue;
    addPanel(layer, TavRect(backdrop.x, backdrop.y, backdrop.width, backdrop.height), kBackdropColour, true);
  }
}

void SampleShowcase::addPanel(UILayer* layer, const TavRect& area, const TavColour& colour, bool below) {
  GxActor2DRect* rect = new GxActor2DRect(area.x, area.y, area.width, area.height, true);
  rect->setColor(colour);
  if (below) {
    layer->getLayer2D()->insertActorAfter(rect, nullptr);
  } else {
    layer->getLayer2D()->addActor(rect);
  }
  m_panels.add(PanelEntry{layer->getLayer2D(), rect});
}

void SampleShowcase::update(float seconds) {
  GameState::update(seconds);
  // The sample movies loop: one of an active layer that has shown its pictures and ended starts
  // again, as a resumed layer would start it.
  const auto& layers = m_pUIManager->getLayers();
  for (auto* entry = layers.begin(); entry != layers.end(); entry = layers.next(entry)) {
    UILayer* layer = entry->value.m_pLayer;
    if (!layer || !layer->isActive()) continue;
    for (UILayer::ActorNode* n = layer->getActorList().begin(); n != layer->getActorList().end(); n = n->next) {
      UIActorMovie* movie = dynamic_cast<UIActorMovie*>(n->value);
      GxActor2DMovie* actor = movie ? movie->getMovieActor() : nullptr;
      if (actor && actor->getPlayer() && actor->getTexture() && !actor->isPlaying()) movie->acquireResources();
    }
  }
}

void registerSampleShowcase() {
  new ClassFactoryInstance<SampleShowcase>(hashString(SampleShowcase::kClassName));
  setGraphicsReloadHook(&reuploadSampleLayers);
}

void unregisterSampleShowcase() {
  setGraphicsReloadHook(nullptr);
  unregisterClassFactory(hashString(SampleShowcase::kClassName));
}
