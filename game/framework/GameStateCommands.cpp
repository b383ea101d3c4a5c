// GameState: the UI command vocabulary every game screen shares, and the slider drag.
//
//   "playSound" name[,loops[,n]]      "stopSound" name[,fade ms]
//   "playMusic" name[,loops[,fade]]   "stopMusic" name[,fade ms]
//   "push" class[,below]              "pop" count          "show" xml[,below]
//   "refresh", "reload"               "setParam" text      "quitGame"
//   "setKeyValue" key=value           "removeLayer", "insertLayer", "enableLayer",
//   "disableLayer" layer id           "setProfileData" key[=value]
//   "setAnim" animation (on the target)
//   "startDragSlider", "dragSlider", "endDragSlider" slider id
//   "debug" (nothing)
// List parameters are split at commas; a missing number counts as 0. A screen extends the
// vocabulary by overriding onUICommand and calling this one for the rest.
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIParsers.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameState.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"

namespace {

// Splits the parameter once and reads it by position without indexing past the end. From
// "click,2", text(0) is "click", number(1) is 2, and a text past the end is empty; has() tells a
// missing item from an empty one.
struct Params {
  TavArray<TavWString> items;
  explicit Params(const UICommand* command) { parseStringArray(command->m_pParam, items); }
  TavWString text(uint32_t i) const { return i < items.size() ? items[i] : TavWString(); }
  int32_t number(uint32_t i) const { return i < items.size() ? items[i].toInt() : 0; }
  bool has(uint32_t i) const { return i < items.size(); }
};

// Null while the audio module is not running, so the sound methods below quietly do nothing then.
AudioManager* audio() { return isAudioModuleRunning() ? AudioManager::getInstance() : nullptr; }

// The slider's four bounds (x0, y0, width, height); false, with a log line, when it lacks any.
bool readBounds(UIActor* slider, float bounds[4]) {
  // On failure the caller's array is left unwritten, so it must not be read after a false result.
  // A missing attribute leaves the list empty, which lets the one size test cover both cases;
  // values after the fourth are ignored.
  UIAttribute* attribute = slider->getAttribute("bounds");
  TavArray<float> values;
  if (attribute) attribute->asRealArray(values);
  if (values.size() < 4) {
    logMessage("WARNING: GameState: Slider \"%s\" has no four \"bounds\" - Not dragged",
               TavWStringToChar(slider->getId()).c_str());
    return false;
  }
  for (uint32_t i = 0; i < 4; ++i) bounds[i] = values[i];
  return true;
}

}  // namespace

// Compares the name in turn, so at most one branch runs. Each branch parses the parameter itself
// because its form differs: a comma list, a number, or text taken whole, as in "setKeyValue",
// where a comma is part of the value.
void GameState::onUICommand(UICommand* command) {
  if (!command) return;
  const TavWString& name = command->m_command;
  GameManager* manager = GameManager::getInstance();
  if (name == "playSound") {
    Params p(command);
    playSoundEffect(p.text(0), p.number(1), p.number(2));
  } else if (name == "stopSound") {
    Params p(command);
    stopSoundEffect(p.text(0), p.number(1));
  } else if (name == "playMusic") {
    Params p(command);
    playMusicTrack(p.text(0), p.number(1), p.number(2));
  } else if (name == "stopMusic") {
    Params p(command);
    stopMusicTrack(p.text(0), p.number(1));
  } else if (name == "push") {
    Params p(command);
    const TavWString below = p.has(1) ? p.text(1) : TavWString(GameManager::kBelowCurrent);
    // The screen's class is chosen by the hash of its name, not by the name itself.
    manager->pushState(hashWString(p.text(0)), below, TavWString());
  } else if (name == "pop") {
    const int32_t count = command->getParamAsInt();
    // Tested before the cast: a count of -1 would otherwise become 4294967295 as an unsigned
    // number.
    if (count > 0) manager->popStates(static_cast<uint32_t>(count));
  } else if (name == "show") {
    Params p(command);
    const TavWString below = p.has(1) ? p.text(1) : TavWString(GameManager::kBelowCurrent);
    manager->showScreen(p.text(0), below);
  } else if (name == "refresh") {
    manager->setRefreshPending();
  } else if (name == "reload") {
    manager->setReloadPending();
  } else if (name == "setParam") {
    setParameters(command->getParam());
  } else if (name == "quitGame") {
    quitApplication();
  } else if (name == "setKeyValue") {
    manager->setKeyValue(command->getParam());
  } else if (name == "removeLayer") {
    if (UILayer* layer = m_pUIManager->getLayer(command->getParam())) {
      layer->setActive(false);
      removeFromGraphics(layer);
    }
  } else if (name == "insertLayer") {
    if (UILayer* layer = m_pUIManager->getLayer(command->getParam())) {
      showLayer(layer);  // listed once, on top
      GraphicsManager* g = GraphicsManager::peekInstance();
      UILayer* main = m_pMainLayer ? m_pMainLayer->m_pLayer : nullptr;
      // showLayer has just put the inserted layer on top, so the main layer, which holds the
      // cursor and the tooltip, is raised above it again. A main layer that is not among the
      // active ones is not added here.
      if (g && main && gameui::isActiveLayer(g, main)) g->moveLayerToTop(main);
    }
  } else if (name == "enableLayer") {
    if (UILayer* layer = m_pUIManager->getLayer(command->getParam())) {
      layer->setActive(true);
      layer->setVisible(true);
    }
  } else if (name == "disableLayer") {
    if (UILayer* layer = m_pUIManager->getLayer(command->getParam())) {
      // Unlike "removeLayer", this keeps the layer in the graphics and visible; it only stops
      // being active.
      layer->setActive(false);
      layer->setVisible(true);
    }
  } else if (name == "setProfileData") {
    ProfileManager* profile = ProfileManager::getInstance();
    const TavWString text = command->getParam();
    const int32_t equals = text.find(TavWString("="));
    // Text without "=" removes the key. With it, "music=true" stores a bool under "music", while
    // "music=1" stores the string "1", since only the words true and false become bools.
    if (equals < 0) {
      profile->removeKey(text);
    } else {
      const TavWString key = text.substring(0, equals);
      const TavWString value = text.substring(equals + 1);
      if (value == "true" || value == "false") {
        profile->setBool(key, value == "true");
      } else {
        profile->setString(key, value);
      }
    }
  } else if (name == "setAnim") {
    if (UIActor* actor = dynamic_cast<UIActor*>(m_pUIManager->findUIObject(command->m_target))) {
      actor->setAnim(m_pUIManager->findAnim(command->getParam()));
    }
  } else if (name == "startDragSlider") {
    startDragSlider(command);
  } else if (name == "dragSlider") {
    dragSlider(command);
  } else if (name == "endDragSlider") {
    endDragSlider(command);
  }
  // "debug" and every other name: nothing.
}

void GameState::playSoundEffect(const TavWString& name, int32_t loops, int32_t n) {
  if (AudioManager* a = audio()) a->playSound(name, loops, n);
}

void GameState::stopSoundEffect(const TavWString& name, int32_t fadeOut) {
  if (AudioManager* a = audio()) a->stopSound(name, fadeOut, true);
}

void GameState::playMusicTrack(const TavWString& name, int32_t loops, int32_t fadeIn) {
  if (AudioManager* a = audio()) a->playMusic(name, loops, fadeIn);
}

void GameState::stopMusicTrack(const TavWString& name, int32_t fadeOut) {
  if (AudioManager* a = audio()) a->stopMusic(name, fadeOut, true);
}

void GameState::startDragSlider(UICommand* command) {
  // One drag at a time: another start is ignored until endDragSlider clears the pointer.
  if (m_pDragSlider) return;
  UIActor* slider = dynamic_cast<UIActor*>(m_pUIManager->findUIObject(command->getParam()));
  if (!slider) return;
  UIAttribute* target = slider->getAttribute("target");
  // Only the presence of "bounds" is checked here; readBounds checks the number of its values on
  // each drag step.
  if (!target || !slider->getAttribute("bounds")) return;
  m_pDragSlider = slider;
  m_dragStartPos = slider->getUIPosition();
  // Where the slider was gripped, relative to its position, so that it does not jump to the
  // stylus. Stylus (110, 52) on a slider at (100, 50) gives (10, 2).
  m_dragOffset = m_stylusPos - m_dragStartPos;
  UIEvent event(TavWString("startDragSlider"), target->m_value);
  onUIEvent(&event);
}

void GameState::dragSlider(UICommand* command) {
  if (!m_pDragSlider || m_pDragSlider->getId() != command->getParam()) return;
  float bounds[4];
  if (!readBounds(m_pDragSlider, bounds)) return;
  // The bounds are moved by the grip offset so that the stylus can be clamped against them
  // directly. Bounds 100, 50, 200, 0 with offset (10, 2) let x run from 110 to 310; a stylus at x
  // 160 gives the value 0.25 and puts the slider at x 150.
  const TavVector2D lo(bounds[0] + m_dragOffset.x, bounds[1] + m_dragOffset.y);
  const TavVector2D hi(lo.x + bounds[2], lo.y + bounds[3]);
  TavVector2D p = m_stylusPos;
  if (p.x < lo.x) p.x = lo.x;
  if (p.y < lo.y) p.y = lo.y;
  if (p.x > hi.x) p.x = hi.x;
  if (p.y > hi.y) p.y = hi.y;
  // An axis without range keeps its old value.
  if (hi.x > lo.x) m_sliderValue.x = (p.x - lo.x) / (hi.x - lo.x);
  if (hi.y > lo.y) m_sliderValue.y = (p.y - lo.y) / (hi.y - lo.y);
  m_pDragSlider->setUIPosition(p - m_dragOffset);
  UIAttribute* target = m_pDragSlider->getAttribute("target");
  UIEvent event(TavWString("dragSlider"), target ? target->m_value : TavWString());
  // Sent after the value and the position are updated, so that a handler reads the new ones.
  onUIEvent(&event);
}

void GameState::endDragSlider(UICommand* command) {
  if (!m_pDragSlider || m_pDragSlider->getId() != command->getParam()) return;
  // Read before the pointer is cleared below. The drag is already over when the event goes out: a
  // handler finds the slider in m_pLastSlider and may start another drag.
  UIAttribute* target = m_pDragSlider->getAttribute("target");
  UIEvent event(TavWString("endDragSlider"), target ? target->m_value : TavWString());
  m_pLastSlider = m_pDragSlider;
  m_pDragSlider = nullptr;
  onUIEvent(&event);
}
