/*
 * Builds a controller's panes from XML, then watches the show and hide animations on each update.
 * initFromXML works in a fixed order: root pane, root animations, child panes, pointer panes.
 * Animations are added to a pane that is already bound, and the cursors are looked up once the
 * panes have been added. The "Show" and "Hide" ids stored there are what update uses to find the
 * running animation on the root. A pane belongs to initFromXML until addActor accepts it, so a
 * failure before that deletes it.
 */
#include "engine/panes/GxUIBaseController.h"

#include <cfloat>
#include <cstring>
#include <new>

#include <tinyxml.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnimReaders.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxAnimUI.h"
#include "engine/panes/GxLayerUI.h"

namespace {

const char* text(const TiXmlElement* element, const char* name) { return element->Attribute(name); }

void applyRepeat(GxAnim* animation, const char* repeat) {
  if (!repeat) return;
  // "inf" becomes FLT_MAX, in effect endless, while "3" becomes 3.0. Without the attribute the
  // animation keeps the repeat it had.
  animation->setRepeat(std::strcmp(repeat, "inf") == 0 ? FLT_MAX : stringToFloat(repeat));
}

// Only the two pane classes can be bound as panes; any other class name is refused.
GxActorUI* createPane(const char* className) {
  if (!className) return nullptr;
  // This test is what makes the cast below valid: static_cast does not check the class of the
  // object the factory made.
  if (std::strcmp(className, "GxActorUI") != 0 && std::strcmp(className, "GxActorUIText") != 0) return nullptr;
  TavObject* made = FactoryManager::getInstance()->create(hashString(className));
  return static_cast<GxActorUI*>(made);
}

}  // namespace

void GxUIBaseController::update(float dt, int32_t unused) {
  GxActorUI* root = findRoot();
  UIBaseController::update(dt, unused);
  // Without a root pane there is no animation to wait for, but the base update has run by now.
  if (!root) return;
  if (m_bShowing) {
    GxAnim* animation = root->getAnimation(m_showAnimation);
    if (!animation) {
      TAV_LOG_AT("[RV] ERROR: Show animation was not found.");
      return;
    }
    if (animation->isFinished()) m_bShowing = false;
  } else if (m_bHiding) {
    GxAnim* animation = root->getAnimation(m_hideAnimation);
    if (!animation) {
      TAV_LOG_AT("[RV] ERROR: Hide animation was not found.");
      return;
    }
    // The panes are hidden only once the animation has ended, so that it stays visible to its last
    // frame. Clearing the flag keeps the next update from hiding them again.
    if (animation->isFinished()) {
      hideAllPanes();
      m_bHiding = false;
    }
  }
}

void GxUIBaseController::initFromXML(const TiXmlElement* element, GxUIResource* resource) {
  if (!element || !m_pLayer) return;
  SetHeap heap(kHeapSlowGfx);

  // 1. The root pane.
  GxActorUI* root = new (std::nothrow) GxActorUI();
  // One name serves as both pane name and id here, so the layout must have a pane called
  // m_rootPaneName.
  if (!root || !root->bind(m_pLayer, m_rootPaneName, m_rootPaneName)) {
    logMessage("[RV] ERROR: Unable to bind the root pane of the current layout file");
    delete root;
    return;
  }
  if (!m_pLayer->addActor(root, m_rootPaneName)) {
    // The layer already has a root pane (a second controller on one layer): that one is used.
    delete root;
    root = findRoot();
    if (!root) return;
  }

  // 2. The root pane's animations.
  for (const TiXmlElement* child = element->FirstChildElement("Animation"); child;
       child = child->NextSiblingElement("Animation")) {
    const char* id = text(child, "id");
    logMessage("%s", id ? id : "");
    GxAnimUI* animation = root->addAnimation(TavWString(id), TavWString(text(child, "resname")), resource);
    if (!animation) continue;
    applyRepeat(animation, text(child, "repeat"));
    if (const char* type = text(child, "type")) {
      // The id is stored, not the animation, and update looks it up again each time. A later child
      // of the same type replaces the earlier id.
      if (std::strcmp(type, "Show") == 0) m_showAnimation = TavWString(id);
      if (std::strcmp(type, "Hide") == 0) m_hideAnimation = TavWString(id);
    }
    if (const char* value = text(child, "minFrame")) animation->setMinFrame(stringToFloat(value));
    if (const char* value = text(child, "maxFrame")) animation->setMaxFrame(stringToFloat(value));
    if (const char* value = text(child, "updateRate")) animation->setUpdateRate(stringToFloat(value));
    if (const char* value = text(child, "paused")) animation->setPaused(std::strcmp(value, "true") == 0);
    if (const char* value = text(child, "reversed")) animation->setReversed(std::strcmp(value, "true") == 0);
    if (const char* value = text(child, "discrete")) animation->setDiscrete(std::strcmp(value, "true") == 0);
    // The start is applied after the range and rate: "random" asks for a random frame, other text
    // is read as a number, so "12.5" starts at frame 12.5.
    if (const char* value = text(child, "start")) {
      if (std::strcmp(value, "random") == 0) {
        animation->setRandomFrame();
      } else {
        animation->setFrame(stringToFloat(value));
      }
    }
    parseAnimEvents(animation, child);
  }

  // 3. The panes.
  for (const TiXmlElement* child = element->FirstChildElement("UIGxActor"); child;
       child = child->NextSiblingElement("UIGxActor")) {
    const char* paneName = text(child, "pane");
    const char* id = text(child, "id");
    const char* className = text(child, "class");
    const char* locID = text(child, "locID");
    const char* visible = text(child, "visible");
    GxActorUI* pane = createPane(className);
    if (!pane) {
      logMessage("Unable to create a pane of class '%s' (GxActorUI or GxActorUIText)", className ? className : "");
      continue;
    }
    // The id will be the pane's key in the layer, so a missing or empty one is refused before bind
    // is tried. The layer does not own the pane yet, hence the delete.
    if (!id || !*id || !pane->bind(m_pLayer, TavWString(paneName), TavWString(id))) {
      logMessage("TW GxUIBaseController::initFromXML '%s' does not exist in the layout", paneName ? paneName : "");
      delete pane;
      continue;
    }
    // The type test guards the cast: a locID on a plain GxActorUI is ignored.
    if (locID && *locID && pane->getPaneType() == GxActorUI::kPaneText) {
      logMessage("TW sLocID=%s for pane=%s, id=%s", locID, paneName ? paneName : "", id);
      static_cast<GxActorUIText*>(pane)->setLocID(locID);
    }
    // Any value but "false" shows the pane, whereas flags such as "paused" above need exactly
    // "true". Without the attribute the visibility is left alone.
    if (visible) pane->setVisible(std::strcmp(visible, "false") != 0);
    pane->setCommands(TavWString(text(child, "commands")));
    for (const TiXmlElement* anim = child->FirstChildElement("Animation"); anim;
         anim = anim->NextSiblingElement("Animation")) {
      GxAnimUI* animation =
          pane->addAnimation(TavWString(text(anim, "id")), TavWString(text(anim, "resname")), resource);
      if (!animation) continue;
      // Read as a whole number, unlike the root's "start": "12" gives frame 12.0.
      if (const char* frame = text(anim, "neutralFrame")) animation->setFrame(static_cast<float>(stringToInt(frame)));
      applyRepeat(animation, text(anim, "repeat"));
    }
    // The pane is handed over last, fully set up. If its id is taken, the pane just built is
    // dropped and the earlier one stays.
    if (!m_pLayer->addActor(pane, TavWString(id))) {
      delete pane;  // the refusal is logged by the layer
      continue;
    }
    if (locID && std::strcmp(locID, "SelectNumPlayers") == 0) {
      logMessage("TW GxUIBaseController::initFromXML '%s' added to the layer", paneName ? paneName : "");
    }
  }

  // 4. The pointer panes.
  static const char* const kCursors[kPlayers] = {"Cursor0", "Cursor1", "Cursor2", "Cursor3"};
  for (uint8_t player = 0; player < kPlayers; ++player) {
    // A layout may have fewer than four cursors; a player whose cursor is not found gets no
    // setCursorPane call.
    if (GxActorUI* cursor = findPane(TavWString(kCursors[player]))) setCursorPane(player, cursor);
  }
}

TavWString GxUIController::translateText(const TavWString& key) { return EngineStrings::getString(key); }
