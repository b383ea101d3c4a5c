/*
 * Builds a small UI screen from an XML state file, runs it once per frame and turns what happens
 * on it into lines of the test input log. The constructor loads the layers, decorates them with
 * plain rectangles and only then activates the initial layer. After that, update drives the
 * manager, and the manager calls back through onUICommand and onUIEvent. The rectangles sit in the
 * layers' 2D lists but belong to m_panels, so teardown has a fixed order.
 */
#include "app/StandinUIScreen.h"

#include <cstdio>
#include <string>

#include "app/TestHooks.h"
#include "engine/core/math/Colour.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILayerKeyboard.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

namespace {

constexpr const char* kStateXml = "Common/UI/SampleState.xml";

struct Panel {
  const char* layer;
  TavColour colour;
};
// Layer ids as the state XML spells them; the constructor passes over an id for which the manager
// has no layer.
const Panel kPanels[] = {{"first", TavColour(230, 40, 40, 255)}, {"second", TavColour(40, 200, 60, 255)}};

// Dark boxes drawn below a layer's actors, so that its texts read over the sample layer.
struct Backdrop {
  const char* layer;
  float x, y, width, height;
};
const Backdrop kBackdrops[] = {{"first", 16.0f, 516.0f, 992.0f, 48.0f},
                               {"keyboard", 130.0f, 392.0f, 764.0f, 300.0f}};
const TavColour kBackdropColour(24, 24, 32, 255);
// The layers whose text actors with a border get a cap drawn under that border (the keys).
const char* const kCapLayers[] = {"first", "keyboard"};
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
    // The size test comes first because the others index the array. Comparisons are negated so
    // that a NaN is refused too, and the 4096 limit keeps both clip sizes well inside int32_t for
    // the casts below.
    if (v.size() != 3 || !(v[0] > 0.0f) || !(v[1] > 0.0f && v[1] <= 4096.0f) || !(v[2] > 0.0f && v[2] <= 4096.0f)) {
      logMessage("WARNING: UI: a marquee needs a speed, a clip width and a clip height - Skipped");
      continue;
    }
    text->startScroll(v[0], static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
  }
}

}  // namespace

void StandinUIManager::onInputEvent(PCInputEvent event) {
  if (event.getType() != PCInputEvent::KeyRepeat) {
    UIManager::onInputEvent(event);
    return;
  }
  UILayer* active = getActiveLayer();
  // Typed characters are dropped while the manager's update count is 0 to 9, or when no layer can
  // receive them.
  if (getUpdateCount() < 10 || !active) return;
  // The UI event carries a pointer to this member rather than to the by-value parameter, which
  // ends with the call. The next typed character overwrites it.
  m_lastInput.setType(event.getType());
  m_lastInput.setCode(event.getCode());
  sendEvent(UIEvent(UINames::kButtonCodePress, active->getId(), &m_lastInput));
}

StandinUIScreen::StandinUIScreen() : m_pManager(new StandinUIManager()) {
  // The cast yields null for a missing resource as well as for one of another type, so both end in
  // the warning below.
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kStateXml)));
  const TiXmlElement* element = xml ? xml->getElement(TavWString("UIManager"), TavWString()) : nullptr;
  if (!element) {
    logMessage("WARNING: UI: %s has no UIManager - Sample screen empty", kStateXml);
    return;
  }
  registerWith(m_pManager);
  UILoader::load(xml, element, m_pManager);
  for (const Panel& panel : kPanels) {
    // Loaded ahead of activation, since the marquees and panel need the layer's actors and inner
    // 2D layer. The keyboard layer is not loaded here; the later loops skip it if it is absent.
    m_pManager->loadLayer(m_pManager->findLayerPtr(TavWString(panel.layer)));
    UILayer* layer = m_pManager->getLayer(TavWString(panel.layer));
    if (!layer) continue;
    startMarquees(layer);
    GxActor2DRect* rect = new GxActor2DRect(kPanelX, kPanelY, kPanelSize, kPanelSize, true);
    rect->setColor(panel.colour);
    layer->getLayer2D()->addActor(rect);
    m_panels.add(rect);
  }
  for (const char* id : kCapLayers) {
    UILayer* layer = m_pManager->getLayer(TavWString(id));
    if (!layer) continue;
    for (UILayer::ActorNode* n = layer->getActorList().begin(); n != layer->getActorList().end(); n = n->next) {
      const TavRect& border = n->value->getBorder();
      if (!dynamic_cast<UIActorText*>(n->value) || border.width <= 0.0f || border.height <= 0.0f) continue;
      // The border is relative to the actor: with the two positions summing to (100, 400) and a
      // border at (-4, -4), the cap starts at (96, 396).
      const TavVector2D at = n->value->getUIPosition() + n->value->getPosition();
      GxActor2DRect* cap = new GxActor2DRect(at.x + border.x, at.y + border.y, border.width, border.height, true);
      cap->setColor(kCapColour);
      // A null predecessor puts the cap at the bottom of the drawing order, under the text. This
      // changes the inner 2D layer's list, not the UI actor list being walked.
      layer->getLayer2D()->insertActorAfter(cap, nullptr);
      m_panels.add(cap);
    }
  }
  // Below the caps.
  for (const Backdrop& backdrop : kBackdrops) {
    UILayer* layer = m_pManager->getLayer(TavWString(backdrop.layer));
    if (!layer) continue;
    GxActor2DRect* rect = new GxActor2DRect(backdrop.x, backdrop.y, backdrop.width, backdrop.height, true);
    rect->setColor(kBackdropColour);
    // Also inserted at the bottom, so this loop must follow the one for the caps; in the other
    // order the boxes would cover them.
    layer->getLayer2D()->insertActorAfter(rect, nullptr);
    m_panels.add(rect);
  }
  m_pManager->setActiveLayer(m_pManager->getInitLayer());
}

StandinUIScreen::~StandinUIScreen() {
  // The manager goes first because its layers still refer to the rectangles deleted in the next
  // line.
  delete m_pManager;  // the layers leave the graphics lists
  for (uint32_t i = 0; i < m_panels.size(); ++i) delete m_panels[i];
}

void StandinUIScreen::update(float dt) {
  const float ms = dt * 1000.0f;
  // Seconds become whole milliseconds, the fraction dropped: 0.0166 gives 16. Zero, negative or
  // NaN input gives 0, as converting a negative float to unsigned is undefined.
  m_pManager->update(ms > 0.0f ? static_cast<uint32_t>(ms) : 0u);
  // The sample movies loop: one of the active layer that has shown its pictures and ended
  // starts again, as a resumed layer would start it.
  if (UILayer* layer = m_pManager->getActiveLayer()) {
    for (UILayer::ActorNode* n = layer->getActorList().begin(); n != layer->getActorList().end(); n = n->next) {
      UIActorMovie* movie = dynamic_cast<UIActorMovie*>(n->value);
      GxActor2DMovie* actor = movie ? movie->getMovieActor() : nullptr;
      if (actor && actor->getPlayer() && actor->getTexture() && !actor->isPlaying()) movie->acquireResources();
    }
  }
}

void StandinUIScreen::onUICommand(UICommand* command) {
  if (!command) return;
  // Handled inside the frame after the last completed one.
  char text[96];
  if (command->m_command == "tapped") {
    // With 41 frames completed, a tap handled now is logged as frame 42.
    std::snprintf(text, sizeof text, "ui tapped frame %u", testFramesRun() + 1);
  } else if (command->m_command == "restart" || command->m_command == "buttonDone") {
    const char* what = command->m_command == "restart" ? "restart" : "button";
    TavWStringToChar param(command->getParam());
    // The parameter is cut to 40 bytes, so the longest line, 11 + 40 + 7 + 10 = 68 characters,
    // fits the buffer with its frame number whole.
    std::snprintf(text, sizeof text, "ui %s %.40s frame %u", what, param.c_str(), testFramesRun() + 1);
  } else {
    return;
  }
  logTestInputLine(text);
}

void StandinUIScreen::onUIEvent(UIEvent* event) {
  if (event && event->m_event == UINames::kAction) {
    // After the keyboard typed: what its "KBText" shows.
    UILayerKeyboard* keyboard = dynamic_cast<UILayerKeyboard*>(m_pManager->getLayer(event->m_target));
    UIActorText* target = keyboard ? keyboard->getTarget() : nullptr;
    if (!target) return;
    // Built as a std::string because the text has no length limit here. The converted characters
    // are copied before the temporary converter is destroyed at the end of the statement.
    const std::string line = std::string("ui kbtext ") + TavWStringToChar(target->getText()).c_str();
    logTestInputLine(line.c_str());
    return;
  }
  if (!event || (event->m_event != "textChanged" && event->m_event != "textCleared")) return;
  UIActorTextField* field = dynamic_cast<UIActorTextField*>(m_pManager->findUIObject(event->m_target));
  if (!field) return;
  const std::string line = std::string("ui text ") + TavWStringToChar(event->m_target).c_str() + " " +
                           TavWStringToChar(field->getText()).c_str();
  logTestInputLine(line.c_str());
}
