#include "app/StandinUIScreen.h"

#include <cstdio>
#include <string>

#include "app/TestHooks.h"
#include "engine/core/math/Colour.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

namespace {

constexpr const char* kStateXml = "Common/UI/SampleState.xml";

struct Panel {
  const char* layer;
  TavColour colour;
};
const Panel kPanels[] = {{"first", TavColour(230, 40, 40, 255)}, {"second", TavColour(40, 200, 60, 255)}};

// Dark boxes drawn below a layer's actors, so that its texts read over the sample layer.
struct Backdrop {
  const char* layer;
  float x, y, width, height;
};
const Backdrop kBackdrops[] = {{"first", 16.0f, 516.0f, 480.0f, 48.0f}};
const TavColour kBackdropColour(24, 24, 32, 255);

}  // namespace

void StandinUIManager::onInputEvent(PCInputEvent event) {
  if (event.getType() != PCInputEvent::KeyRepeat) {
    UIManager::onInputEvent(event);
    return;
  }
  UILayer* active = getActiveLayer();
  if (getUpdateCount() < 10 || !active) return;
  m_lastInput.setType(event.getType());
  m_lastInput.setCode(event.getCode());
  sendEvent(UIEvent(UINames::kButtonCodePress, active->getId(), &m_lastInput));
}

StandinUIScreen::StandinUIScreen() : m_pManager(new StandinUIManager()) {
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kStateXml)));
  const TiXmlElement* element = xml ? xml->getElement(TavWString("UIManager"), TavWString()) : nullptr;
  if (!element) {
    logMessage("WARNING: UI: %s has no UIManager - Sample screen empty", kStateXml);
    return;
  }
  registerWith(m_pManager);
  UILoader::load(xml, element, m_pManager);
  for (const Panel& panel : kPanels) {
    m_pManager->loadLayer(m_pManager->findLayerPtr(TavWString(panel.layer)));
    UILayer* layer = m_pManager->getLayer(TavWString(panel.layer));
    if (!layer) continue;
    GxActor2DRect* rect = new GxActor2DRect(kPanelX, kPanelY, kPanelSize, kPanelSize, true);
    rect->setColor(panel.colour);
    layer->getLayer2D()->addActor(rect);
    m_panels.add(rect);
  }
  for (const Backdrop& backdrop : kBackdrops) {
    UILayer* layer = m_pManager->getLayer(TavWString(backdrop.layer));
    if (!layer) continue;
    GxActor2DRect* rect = new GxActor2DRect(backdrop.x, backdrop.y, backdrop.width, backdrop.height, true);
    rect->setColor(kBackdropColour);
    layer->getLayer2D()->insertActorAfter(rect, nullptr);
    m_panels.add(rect);
  }
  m_pManager->setActiveLayer(m_pManager->getInitLayer());
}

StandinUIScreen::~StandinUIScreen() {
  delete m_pManager;  // the layers leave the graphics lists
  for (uint32_t i = 0; i < m_panels.size(); ++i) delete m_panels[i];
}

void StandinUIScreen::update(float dt) {
  const float ms = dt * 1000.0f;
  m_pManager->update(ms > 0.0f ? static_cast<uint32_t>(ms) : 0u);
}

void StandinUIScreen::onUICommand(UICommand* command) {
  if (!command || command->m_command != "tapped") return;
  // Handled inside the frame after the last completed one.
  char text[48];
  std::snprintf(text, sizeof text, "ui tapped frame %u", testFramesRun() + 1);
  logTestInputLine(text);
}

void StandinUIScreen::onUIEvent(UIEvent* event) {
  if (!event || (event->m_event != "textChanged" && event->m_event != "textCleared")) return;
  UIActorTextField* field = dynamic_cast<UIActorTextField*>(m_pManager->findUIObject(event->m_target));
  if (!field) return;
  const std::string line =
      std::string("ui text ") + TavWStringToChar(event->m_target).c_str() + " " + TavWStringToChar(field->getText()).c_str();
  logTestInputLine(line.c_str());
}
