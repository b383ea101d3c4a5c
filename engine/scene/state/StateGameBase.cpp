/*
 * Runs one game scene: it owns the actors, cameras, controllers, layers, physics world and UI, and
 * steps them once a frame. update first settles pause, home-menu and time-scale requests and the
 * cursor, which go on while the world stands still. Then, unless the state is paused or replaying,
 * it steps delayed spawns, controllers, actors and the camera in that order. reinitState builds
 * the world and layers from an XML resource and has to run before recording or spawning can work.
 * The stacked menus answer through integer fields that update polls, and an actor leaves through
 * destroyActor so that no list keeps a pointer to it.
 */
#include "engine/scene/state/StateGameBase.h"

#include <new>

#include <tinyxml.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/Task.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/controllers/ControllerBase.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene/loaders/XMLActorLoader.h"
#include "engine/scene/state/StateMessageBox.h"
#include "engine/scene/state/StatePauseMenu.h"
#include "engine/scene/state/XMLStateGameBaseLoader.h"
#include "engine/scene3d/actors/GxActor3DDebug.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"

namespace {
// Fog colour of a new 3D layer: 0x0000FFFF read as red, green, blue, alpha.
constexpr uint32_t kFogColourValue = 65535;
// What the pause marker of the base state is set to when the world pauses.
constexpr int32_t kPausedFrameCounter = 15;

// Takes one byte per channel from the top down. For 65535 the two upper bytes give red 0 and green
// 0, and the two lower ones give blue 255 and alpha 255.
TavColour colourFromValue(uint32_t value) {
  return TavColour((value >> 24) & 0xFFu, (value >> 16) & 0xFFu, (value >> 8) & 0xFFu, value & 0xFFu);
}

// Unregisters by pointer with a linear search and leaves the object itself alive, so the caller
// still has to delete it. It returns right after the removal because the node it stands on is gone
// and the walk could not go on from it.
template <class Map, class Object>
bool eraseByValue(Map& map, Object* object) {
  for (auto* node = map.begin(); node != map.end(); node = map.next(node)) {
    if (node->value == object) {
      map.remove(node->key);
      return true;
    }
  }
  return false;
}

// Refuses an id that is already taken instead of replacing the entry, since replacing would drop
// the only owning pointer to the older object. On false the caller still owns the new object.
template <class Map, class Object>
bool addUnique(Map& map, Object* object, const TavWString& id) {
  if (map.find(id) != map.end()) return false;
  return map.insert(object, id) != map.end();
}

// The object registered under id, or null.
template <class Map>
auto findValue(const Map& map, const TavWString& id) -> decltype(map.find(id)->value) {
  auto* node = map.find(id);
  return node != map.end() ? node->value : nullptr;
}
}  // namespace

// Only latches a flag, as pausing in the middle of event delivery would change the state outside
// its update. Several presses between two frames count as one, and update clears the flag when it
// reads it.
void StateGameBase::EscapeListener::onKeyDown(KeyEvent event) {
  if (event.getCode() == kKeyEscape) pressed = true;
}

// The request and result fields start at kNoRequest, which update reads as no answer yet. A ramp
// time of -1 means that no slow-motion ramp is running.
StateGameBase::StateGameBase()
    : m_sCursorLayerId("ZZZZZZZZ"),
      m_sCursorActorId("Cursor"),
      m_iMode(0),
      m_iPreviousMode(0),
      m_fTotalTime(0.0f),
      m_fModeTime(0.0f),
      m_pActiveCamera(nullptr),
      m_pPhysicsManager(nullptr),
      m_pLayer3D(nullptr),
      m_pUIManager(nullptr),
      m_fogColour(colourFromValue(kFogColourValue)),
      m_pXmlResource(nullptr),
      m_iSpawnBudget(kDefaultSpawnBudget),
      m_pDebugActor(nullptr),
      m_pPauseMenu(nullptr),
      m_bPauseMenuOnStack(false),
      m_pComLostBox(nullptr),
      m_iComLostResult(kNoRequest),
      m_iUpdateCount(0),
      m_iHomeMenuRequest(kNoRequest),
      m_iHomeMenuState(kNoRequest),
      m_iPauseMenuResult(kNoRequest),
      m_bPauseMenuPending(false),
      m_bPaused(false),
      m_fPausedDt(0.0f),
      m_fSavedGraphicsTimeScale(1.0f),
      m_fSavedPhysicsTimeScale(1.0f),
      m_fSuspendedPhysicsTimeScale(1.0f),
      m_bSkipUpdate(false),
      m_bSlowMotion(false),
      m_fSlowFactor(0.5f),
      m_fSlowRampTime(-1.0f),
      m_fSlowTarget(0.5f) {
  // The allocations here do not throw and may leave null, so the later uses of these members test
  // the pointer first.
  m_pUIManager = new (std::nothrow) UIManager();
  registerWith(m_pUIManager);
  // The menu is given the address of m_iPauseMenuResult and update polls that field, so this state
  // has to outlive its menu.
  m_pPauseMenu = new (std::nothrow) StatePauseMenu(&m_iPauseMenuResult);
  m_pComLostBox = new (std::nothrow) StateMessageBox("RemoteComLost", nullptr, StateMessageBox::kNoButton, "Back",
                                                     &m_iComLostResult, nullptr);
  // The destructor deletes this box itself, so nobody else may delete it when it is closed.
  if (m_pComLostBox) m_pComLostBox->setKeptByOwner(true);
}

// Takes the scene apart from the outside in: what is registered with a manager is withdrawn first,
// then the objects are deleted, then the layers, the UI and at last the world.
StateGameBase::~StateGameBase() {
  if (m_pUIManager) {
    if (UILayerPtr* entry = m_pUIManager->findLayerPtr(m_sCursorLayerId)) {
      if (entry->isLoaded()) {
        entry->m_pLayer->setActive(false);
        if (GraphicsManager* manager = GraphicsManager::peekInstance())
          manager->removeLayer(entry->m_pLayer->getLayer2D());
      }
    }
  }
  // The debug actor is owned here and not by the layer, so it is taken out before it is deleted.
  // The layer is still alive at this point and would otherwise keep a dangling pointer until
  // removeSceneLayers.
  if (m_pLayer3D && m_pDebugActor) m_pLayer3D->removeActor(m_pDebugActor);
  delete m_pDebugActor;
  m_pDebugActor = nullptr;
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) delete node->value;
  m_actors.clear();
  for (auto* node = m_actors2D.begin(); node != m_actors2D.end(); node = m_actors2D.next(node)) delete node->value;
  m_actors2D.clear();
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    delete node->value;
  }
  m_controllers.clear();
  // Only borrows one of the cameras in m_cameras, so it is cleared and not deleted.
  m_pActiveCamera = nullptr;
  for (auto* node = m_cameras.begin(); node != m_cameras.end(); node = m_cameras.next(node)) delete node->value;
  m_cameras.clear();
  // Each entry owns its info, while the actor it may have spawned was registered in m_actors and
  // has already been deleted above.
  for (uint32_t i = 0; i < m_delayedActors.size(); ++i) delete m_delayedActors[i].info;
  m_delayedActors.resize(0);
  // A pause menu still on the stack belongs to the StateManager, which deletes its stack.
  if (!m_bPauseMenuOnStack) delete m_pPauseMenu;
  m_pPauseMenu = nullptr;
  delete m_pComLostBox;
  m_pComLostBox = nullptr;
  removeSceneLayers();
  if (m_pUIManager) unregisterFrom(m_pUIManager);
  delete m_pUIManager;
  m_pUIManager = nullptr;
  // The world goes after the actors whose bodies it listed.
  if (m_pPhysicsManager) EventManager::retireManager(m_pPhysicsManager);
  m_pPhysicsManager = nullptr;
}

// Shared by the destructor and reinitState. Each layer is withdrawn from the GraphicsManager
// before it is deleted, so the manager is not left with a pointer to freed memory; without a
// manager the layers are still deleted.
void StateGameBase::removeSceneLayers() {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  if (m_pLayer3D) {
    if (manager) manager->removeLayer(m_pLayer3D);
    delete m_pLayer3D;
    m_pLayer3D = nullptr;
  }
  for (auto* node = m_layers2D.begin(); node != m_layers2D.end(); node = m_layers2D.next(node)) {
    if (manager) manager->removeLayer(node->value.layer);
    delete node->value.layer;
  }
  m_layers2D.clear();
}

void StateGameBase::addSceneLayersToGraphics() {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  if (!manager) return;
  if (m_pLayer3D) manager->addLayer(m_pLayer3D);
  for (auto* node = m_layers2D.begin(); node != m_layers2D.end(); node = m_layers2D.next(node)) {
    manager->addLayer(node->value.layer);
  }
}

// The menu is loaded along with the state so that it is ready by the time update pushes it.
void StateGameBase::load() {
  if (m_pPauseMenu) m_pPauseMenu->load();
  StateBase::load();
}

// Slow motion may have been set before the state was entered, so its factor is put on the managers
// again here.
void StateGameBase::enter() {
  StateBase::enter();
  applySlowMotion();
}

// Stops what the scene shows and how its time runs while another state is on top. resume undoes
// the steps, so a change to one of the two methods usually needs its counterpart in the other.
void StateGameBase::suspend(bool popping) {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  if (manager) {
    if (m_pLayer3D) manager->suspendLayer(m_pLayer3D);
    for (auto* node = m_layers2D.begin(); node != m_layers2D.end(); node = m_layers2D.next(node)) {
      manager->suspendLayer(node->value.layer);
    }
  }
  // The argument is the StateManager's "popping": the UI's layers go only with the state.
  if (popping && m_pUIManager) m_pUIManager->suspendActiveLayers();
  StateBase::suspend(popping);
  // Has to come before the scale is saved. With a slow factor of 0.5 the saved value is then 1.0,
  // and resume puts 0.5 back only if slow motion is still on. Saving 0.5 would bring it back even
  // after it was cleared in between.
  resetTimeScalesForSuspend();
  if (m_pPhysicsManager) {
    m_fSuspendedPhysicsTimeScale = m_pPhysicsManager->getTimeScale();
    m_pPhysicsManager->setTimeScale(0.0f);
  }
}

void StateGameBase::resume() {
  // The state above was popped: a pause menu on top has left the stack. A key pressed while
  // that state was on top (the Escape that closed the pause menu) was meant for it.
  m_bPauseMenuOnStack = false;
  m_escape.pressed = false;
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) {
    if (m_pLayer3D) manager->resumeLayer(m_pLayer3D);
    for (auto* node = m_layers2D.begin(); node != m_layers2D.end(); node = m_layers2D.next(node)) {
      manager->resumeLayer(node->value.layer);
    }
  }
  if (m_pUIManager) m_pUIManager->resumeActiveLayers();
  // Restores what suspend found, which need not be a running world. A plain pause at scale 1.0
  // keeps 1.0 in m_fSavedPhysicsTimeScale and sets 0; suspend then saves 0 and it comes back here
  // as 0. The world starts again only when update reads the menu's answer and setPaused(false)
  // restores 1.0.
  if (m_pPhysicsManager) m_pPhysicsManager->setTimeScale(m_fSuspendedPhysicsTimeScale);
  StateBase::resume();
  applySlowMotion();
  // From here on only a home-menu visit matters. A nonzero state is turned into kHomeMenuLeave,
  // which makes the next update pop this state. Zero becomes a leave request instead, which makes
  // the next update close the menu and unpause.
  if (m_iHomeMenuState == kNoRequest) return;
  if (m_iHomeMenuState != 0) {
    m_iHomeMenuState = kHomeMenuLeave;
  } else {
    m_iHomeMenuRequest = kHomeMenuLeave;
    m_iHomeMenuState = kNoRequest;
  }
}

// Builds the scene from the XML resource and may be called again: the layers are made anew, while
// the physics world and the debug actor are kept.
void StateGameBase::reinitState(const TavWString& resourceId) {
  loadSounds();
  onSoundsLoaded();
  // One world per state: a later call keeps the first.
  if (!m_pPhysicsManager) {
    SetHeap heap(kHeapGeneral);
    m_pPhysicsManager = new (std::nothrow) PhysicsManager();
  }
  // The cast gives null when the resource is of another kind. The state then still gets an empty
  // 3D layer with shadows and depth of field off, but no scene is loaded and the spawn methods
  // refuse to work.
  m_pXmlResource = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(resourceId));
  bool shadows = false;
  bool depthOfField = false;
  if (m_pXmlResource) {
    if (const TiXmlElement* state = m_pXmlResource->getElement(TavWString("State"), TavWString())) {
      const char* shadow = state->Attribute("shadow");
      const char* dof = state->Attribute("DOF");
      shadows = shadow && TavWString(shadow) == "enable";
      depthOfField = dof && TavWString(dof) == "enable";
    }
  }
  // The old layer is about to be deleted while the debug actor lives on and joins the new one, so
  // the tie between them is cut first.
  if (m_pLayer3D && m_pDebugActor) m_pLayer3D->removeActor(m_pDebugActor);
  removeSceneLayers();
  m_pLayer3D = new (std::nothrow) GxLayer3D(shadows, depthOfField);
  if (!m_pDebugActor) m_pDebugActor = new (std::nothrow) GxActor3DDebug();
  if (m_pLayer3D) {
    if (m_pDebugActor) m_pLayer3D->addActor(m_pDebugActor);
    m_pLayer3D->setFogColour(m_fogColour);
  }
  if (m_pXmlResource) loadStateXml();
  // Comes after loadStateXml so that layers entered in m_layers2D during the load are handed to
  // the GraphicsManager too.
  addSceneLayersToGraphics();
  if (m_pUIManager) m_pUIManager->setActiveLayer(m_pUIManager->getInitLayer());
  // Runs as a separate pass after the load, so that a hook called for one actor can already find
  // the others by id.
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    onStateActorLoaded(node->value, node->key);
  }
}

// Does not check for a repeated mode: setting the current mode again makes m_iPreviousMode equal
// to it and restarts the mode time.
void StateGameBase::setMode(int32_t mode) {
  m_iPreviousMode = m_iMode;
  m_iMode = mode;
  m_fModeTime = 0.0f;
}

// Takes ownership of menu and deletes the old one, unless that is on the stack and so belongs to
// the StateManager. Passing the present menu again changes nothing, as it would otherwise be
// deleted and then kept. Null is allowed: a pause request then ends again in the next update.
void StateGameBase::setPauseMenu(State* menu) {
  if (menu == m_pPauseMenu) return;
  if (!m_bPauseMenuOnStack) delete m_pPauseMenu;
  m_pPauseMenu = menu;
  m_bPauseMenuOnStack = false;
}

void StateGameBase::hidePlayerCursors() {
  for (uint8_t player = 0; player < kPlayers; ++player) hideCursor(player);
}

void StateGameBase::setPhysicsTimeScale(float scale) {
  if (m_pPhysicsManager) m_pPhysicsManager->setTimeScale(scale);
}

// Switches between running and paused. dt is both input and output: pausing stores it, and
// unpausing hands the stored value back, so the rest of that frame steps with the length of the
// frame in which the pause began.
void StateGameBase::setPaused(bool pause, float& dt) {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  // Only a real change goes through. A second pause would save the physics scale 0 that the first
  // one had set, and unpausing would then leave the world standing still.
  if (pause && !m_bPaused) {
    m_iFrameCounter = kPausedFrameCounter;
    m_fPausedDt = dt;
    m_bPaused = true;
    if (m_pPhysicsManager) m_fSavedPhysicsTimeScale = m_pPhysicsManager->getTimeScale();
    setPhysicsTimeScale(0.0f);
    if (manager) {
      m_fSavedGraphicsTimeScale = manager->getTimeScale();
      // Graphics time runs at normal speed during the pause while physics stands at 0, even if
      // slow motion was on before.
      manager->setTimeScale(1.0f);
    }
    TAV_LOG_AT("PAUSED+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++");
  } else if (!pause && m_bPaused) {
    dt = m_fPausedDt;
    // The hook runs while m_bPaused is still true and before the time scales are put back.
    onUnpause();
    m_bPaused = false;
    setPhysicsTimeScale(m_fSavedPhysicsTimeScale);
    if (manager) manager->setTimeScale(m_fSavedGraphicsTimeScale);
    TAV_LOG_AT("UNPAUSED---------------------------------------------------------------------------");
  } else {
    return;
  }
  const double physicsNow = m_pPhysicsManager ? m_pPhysicsManager->getTimeScale() : 0.0;
  const double graphicsNow = manager ? manager->getTimeScale() : 0.0;
  TAV_LOG_AT("DT: %f\n PDT: %f", static_cast<double>(dt), static_cast<double>(m_fPausedDt));
  TAV_LOG_AT("PU: %f\n PPU: %f", physicsNow, static_cast<double>(m_fSavedPhysicsTimeScale));
  TAV_LOG_AT("GU: %f\n PGU: %f", static_cast<double>(m_fSavedGraphicsTimeScale), graphicsNow);
}

// Pauses the world at once but leaves the push of the menu to update, so the state stack does not
// change under the caller. Requests are ignored while one is pending or the state is already
// paused. dt is a copy here, so the caller's value stays as it was.
void StateGameBase::requestPauseMenu(uint8_t player, float dt) {
  if (player >= kPlayers || m_bPauseMenuPending || m_bPaused) return;
  if (auto* menu = dynamic_cast<StatePauseMenu*>(m_pPauseMenu)) menu->setPlayer(player);
  hidePlayerCursors();
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setHomeMenuState(true);
  setPaused(true, dt);
  onPauseRequested();
  m_bPauseMenuPending = true;
}

// Everything up to updateCursor also runs while paused. The order matters: answers from menus come
// before new pause requests, and both come before the world is stepped.
void StateGameBase::update(float dt) {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  StateManager* states = StateManager::getInstance();
  if (m_pUIManager) m_pUIManager->update(secondsToMilliseconds(dt));
  onBaseUpdate();

  // Until the first pause, every frame makes sure the world runs.
  if (m_iFrameCounter == 0) {
    setPaused(false, dt);
    if (manager) manager->setLoading(false);
  }
  // The counter stops at kStartupUpdates, so it cannot overflow. Before that point menu answers
  // stay unread and an Escape press is dropped, not kept for later.
  if (m_iUpdateCount < kStartupUpdates) ++m_iUpdateCount;

  if (m_iUpdateCount >= kStartupUpdates) {
    // The pause menu's answer.
    if (m_iPauseMenuResult != kNoRequest) {
      if (manager) manager->setHomeMenuState(false);
      setPaused(false, dt);
      if (m_iPauseMenuResult == kPauseMenuQuit) {
        // setPaused has just put back the scales from before the pause, which may be a slow factor
        // such as 0.5. The GraphicsManager is shared with other states, so both are set to 1.0
        // before this one goes.
        setPhysicsTimeScale(1.0f);
        if (manager) manager->setTimeScale(1.0f);
        m_iPauseMenuResult = kNoRequest;
        states->popState(true);
        // Nothing more of this frame may run on a state that has been popped.
        return;
      }
      m_iPauseMenuResult = kNoRequest;
      hidePlayerCursors();
    }
    // Time scales: slow motion keeps its factor; otherwise both run at 1.0 unless the
    // GraphicsManager was stopped.
    if (!m_bPaused) {
      float scale = 1.0f;
      if (m_bSlowMotion) {
        scale = m_fSlowFactor;
      } else if (manager && manager->getTimeScale() == 0.0f) {
        // Zero is the one outside value that is kept, and physics follows it. A graphics scale of
        // 0.7 set elsewhere goes back to 1.0 on the next frame.
        scale = 0.0f;
      }
      if (manager) manager->setTimeScale(scale);
      setPhysicsTimeScale(scale);
    }
    // A pause request from the keyboard, then the push of a requested pause menu.
    if (m_escape.pressed) {
      m_escape.pressed = false;
      requestPauseMenu(0, dt);
    }
    // Stands after the Escape check, so a key press and the push of the menu happen in the same
    // frame.
    if (m_bPauseMenuPending) {
      m_bPauseMenuPending = false;
      if (m_pPauseMenu) {
        states->pushState(m_pPauseMenu);
        m_bPauseMenuOnStack = true;
        TAV_LOG_AT("pause Pushed ========================================================================");
        if (auto* menu = dynamic_cast<StatePauseMenu*>(m_pPauseMenu)) menu->reset();
        onPauseMenuPushed();
      } else {
        // Without a menu no answer could ever end the pause, so it is lifted straight away.
        setPaused(false, dt);
      }
    }
  } else {
    m_escape.pressed = false;
  }

  // Home-menu request and quit.
  if (m_iHomeMenuRequest != kNoRequest) {
    if (m_iHomeMenuRequest < kHomeMenuLeave) {
      hidePlayerCursors();
      if (manager) manager->setHomeMenuState(true);
      setPaused(true, dt);
      // Keeps the request as the state of the visit, which resume reads later to choose between
      // leaving the scene and going on with it.
      m_iHomeMenuState = m_iHomeMenuRequest;
    } else {
      if (manager) manager->setHomeMenuState(false);
      setPaused(false, dt);
    }
    m_iHomeMenuRequest = kNoRequest;
  } else if (manager && manager->isHomeMenuOpen() && m_iHomeMenuState != kNoRequest) {
    onHomeMenuOpen();
  }
  if (m_iHomeMenuState == kHomeMenuLeave) {
    if (manager) manager->setRenderingEnabled(false);
    states->popState(true);
    m_iHomeMenuRequest = kHomeMenuLeave;
    m_iHomeMenuState = kNoRequest;
  }

  updateCursor();

  // The world.
  if (m_bPaused) return;
  // Set by startReplay, so that the live world does not take one more step between the start of
  // the replay and its first frame.
  if (m_bSkipUpdate) {
    m_bSkipUpdate = false;
    return;
  }
  if (m_pLayer3D) {
    int8_t playback = m_pLayer3D->getPlaybackMode();
    const bool replaying = playback == GxLayer3D::kReplaying || playback == GxLayer3D::kReplayPaused;
    if (replaying && m_iMode == kReplayMode) {
      // The replay advances in the layer; here it is only ended once it has run out.
      updateReplay(dt);
      // updateReplay may just have ended the replay, so the mode is read again. If it has ended,
      // the previous mode is back and the world steps in this same frame; if not, the live world
      // stays frozen behind the replay.
      playback = m_pLayer3D->getPlaybackMode();
    }
    if (playback == GxLayer3D::kReplaying || playback == GxLayer3D::kReplayPaused) return;
  }
  // The ramp runs on the unscaled dt and before the test for zero. A factor of 0 can therefore
  // still ramp up again, although the world itself does not step at 0.
  updateSlowMotion(dt);
  const float t = m_bSlowMotion ? dt * m_fSlowFactor : dt;
  if (t == 0.0f) return;
  m_fTotalTime += t;
  m_fModeTime += t;
  // The order of these calls carries data along: delayed actors are spawned before the actor pass
  // so they step in the frame they appear, and the camera follows so that it sees this frame's
  // positions. Delayed spawning thus uses the camera as the last frame left it.
  updateDelayedActors(t);
  updateControllers(t);
  updateActors(t);
  StateBase::update(t);
  updateCamera(t);
  if (m_iMode == kReplayMode) {
    // Reached when the layer has stopped playing while the mode still says replay. updateReplay
    // then calls stopReplay, which returns to the previous mode.
    updateReplay(t);
  } else {
    updateGame(t);
  }
}

// Shows the cursor layer on demand and moves the cursor to the pointer. The state works without a
// cursor: if the layer or the actor is not found, nothing happens.
void StateGameBase::updateCursor() {
  if (!m_pUIManager) return;
  UILayerPtr* entry = m_pUIManager->findLayerPtr(m_sCursorLayerId);
  if (!entry) return;
  if (!entry->isLoaded()) {
    m_pUIManager->showLayer(entry);
    if (entry->m_pLayer) entry->m_pLayer->setActive(true);
  }
  if (!entry->m_pLayer) return;
  UIActor* cursor = entry->m_pLayer->findActor(m_sCursorActorId);
  if (!cursor) return;
  if (!cursor->isVisible()) cursor->setVisible(true);
  PointerPosition position{0, 0, false};
  if (StylusManager* stylus = StylusManager::peekInstance()) position = stylus->getPointerPosition();
  // The casts read each coordinate as a signed 16-bit number, so 65535 ends up at -1, just off the
  // edge, and not far to the right. Without a StylusManager the cursor sits at 0, 0.
  cursor->setUIPosition(TavVector2D(static_cast<float>(static_cast<int16_t>(position.x)),
                                    static_cast<float>(static_cast<int16_t>(position.y))));
}

// Slow motion.

void StateGameBase::setSlowMotion(float factor, float rampSeconds) {
  // Lets callers repeat the same request every frame without starting the ramp again once the
  // factor has been reached.
  if (m_bSlowMotion && factor == m_fSlowFactor) return;
  const bool wasOn = m_bSlowMotion;
  m_bSlowMotion = true;
  if (rampSeconds <= 0.0f) {
    m_fSlowFactor = factor;
    m_fSlowRampTime = -1.0f;
    m_fSlowTarget = factor;
    setPhysicsTimeScale(factor);
    if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setTimeScale(factor);
    return;
  }
  // A ramp from normal speed has to start at 1.0, since m_fSlowFactor may still hold the value of
  // an earlier slow motion. If slow motion is already on, the ramp goes on from the present
  // factor.
  if (!wasOn) m_fSlowFactor = 1.0f;
  m_fSlowRampTime = rampSeconds;
  m_fSlowTarget = factor;
}

void StateGameBase::updateSlowMotion(float dt) {
  if (!m_bSlowMotion || m_fSlowRampTime <= 0.0f) return;
  const float remaining = m_fSlowRampTime;
  m_fSlowRampTime = remaining - dt;
  if (m_fSlowRampTime <= 0.0f) {
    m_fSlowRampTime = -1.0f;
    m_fSlowFactor = m_fSlowTarget;
  } else {
    // Dividing by the time that is left makes the ramp linear for any frame length. From 1.0 to
    // 0.5 in one second with dt 0.25, the factor goes to 0.875, 0.75 and 0.625, and the last step,
    // with no time left, sets exactly 0.5.
    m_fSlowFactor += (m_fSlowTarget - m_fSlowFactor) * (dt / remaining);
  }
  setPhysicsTimeScale(m_fSlowFactor);
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setTimeScale(m_fSlowFactor);
}

// Leaves the factor and ramp fields as they are, because the next setSlowMotion overwrites them.
void StateGameBase::clearSlowMotion() {
  if (!m_bSlowMotion) return;
  m_bSlowMotion = false;
  setPhysicsTimeScale(1.0f);
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setTimeScale(1.0f);
}

void StateGameBase::applySlowMotion() {
  if (!m_bSlowMotion) return;
  setPhysicsTimeScale(m_fSlowFactor);
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setTimeScale(m_fSlowFactor);
}

// Puts the managers back to 1.0 but keeps m_bSlowMotion and the factor, so that applySlowMotion
// can restore them on resume. clearSlowMotion would lose them.
void StateGameBase::resetTimeScalesForSuspend() {
  if (!m_bSlowMotion) return;
  setPhysicsTimeScale(1.0f);
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->setTimeScale(1.0f);
}

// Recording and replay.

namespace {
bool layerReady(const GxLayer3D* layer) {
  if (layer) return true;
  TAV_LOG_AT("ERROR: Layer hasn't been initialized yet");
  return false;
}
}  // namespace

void StateGameBase::initRecording() {
  if (!layerReady(m_pLayer3D)) return;
  m_pLayer3D->setReplaySpeed(kReplaySpeed);
  m_pLayer3D->initRecorder(kRecorderFrames);
}

void StateGameBase::startRecording() {
  if (!layerReady(m_pLayer3D)) return;
  // The recorder is set up on first use only; later recordings reuse its frames.
  if (m_pLayer3D->getRecorderCapacity() == 0) initRecording();
  stopReplay();
  m_pLayer3D->startRecording();
}

void StateGameBase::startReplay() {
  if (!layerReady(m_pLayer3D)) return;
  if (m_pLayer3D->getRecordedFrameCount() == 0) {
    TAV_LOG_AT("WARNING: No frames have been recorded yet");
    return;
  }
  // Only on the way in: calling setMode while already in replay mode would store kReplayMode as
  // the previous mode, and stopReplay could no longer return to the game's mode.
  if (m_iMode != kReplayMode) {
    const int32_t previous = m_iMode;
    setMode(kReplayMode);
    m_iPreviousMode = previous;
    m_bSkipUpdate = true;
  }
  m_pLayer3D->rewindReplay();
  m_pLayer3D->startReplay();
}

void StateGameBase::stopReplay() {
  if (!layerReady(m_pLayer3D)) return;
  m_pLayer3D->stopReplay();
  if (m_iMode == kReplayMode) setMode(m_iPreviousMode);
}

void StateGameBase::updateReplay(float dt) {
  (void)dt;
  if (!layerReady(m_pLayer3D)) return;
  if (m_pLayer3D->getPlaybackMode() == GxLayer3D::kReplaying && m_pLayer3D->getRecordedFrameCount() > 0) {
    float first = 0.0f;
    float last = 0.0f;
    m_pLayer3D->getRecordedTimeRange(first, last);
    // Playback goes on while the last recorded time lies ahead. With a last time of 12.0, a replay
    // time of 11.9 returns here and 12.0 falls through to stopReplay.
    if (last > m_pLayer3D->getReplayTime()) return;
  }
  stopReplay();
}

// Layers, fades and the serial form.

bool StateGameBase::addLayer2D(GxLayer2D* layer, const TavWString& name) {
  if (findLayer2D(name)) return false;
  m_layers2D.pushBack(GxLayer2DItem{layer, name});
  return true;
}

GxLayer2D* StateGameBase::findLayer2D(const TavWString& name) const {
  for (auto* node = m_layers2D.begin(); node != m_layers2D.end(); node = m_layers2D.next(node)) {
    if (node->value.name == name) return node->value.layer;
  }
  return nullptr;
}

void StateGameBase::startFade(int32_t mode, int32_t milliseconds) {
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->startFade(mode, milliseconds);
}

bool StateGameBase::isFadeDone() const {
  const GraphicsManager* manager = GraphicsManager::peekInstance();
  // Without a manager no fade can run, so the answer is true and code that waits for the end of a
  // fade does not hang.
  return manager ? manager->isFadeDone() : true;
}

void StateGameBase::serialize(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("State");
  serializer.writeAttribute("id", "StateGameBase");
  if (m_pUIManager) m_pUIManager->serialize(serializer);
  serializer.endElement();
}

// Registries.

bool StateGameBase::addActor(ActorBase* actor, const TavWString& id) {
  if (!actor) return false;
  actor->setName(id);
  return addUnique(m_actors, actor, id);
}

// Both forms only unregister. destroyActor is the way to remove an actor together with its bodies,
// models and the pointers other objects hold to it.
bool StateGameBase::eraseActor(const TavWString& id) { return m_actors.remove(id); }
bool StateGameBase::eraseActor(ActorBase* actor) { return eraseByValue(m_actors, actor); }

ActorBase* StateGameBase::findActor(const TavWString& id) const { return findValue(m_actors, id); }

// Compares addresses without touching the actor, so a pointer kept from an earlier frame can be
// tested even if its actor may have been deleted.
bool StateGameBase::hasActor(const ActorBase* actor) const {
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    if (node->value == actor) return true;
  }
  return false;
}

bool StateGameBase::addActor2D(ActorBase2D* actor, const TavWString& id) {
  if (!actor) return false;
  actor->setName(id);
  return addUnique(m_actors2D, actor, id);
}

bool StateGameBase::eraseActor2D(const TavWString& id) { return m_actors2D.remove(id); }
bool StateGameBase::eraseActor2D(ActorBase2D* actor) { return eraseByValue(m_actors2D, actor); }

ActorBase2D* StateGameBase::findActor2D(const TavWString& id) const { return findValue(m_actors2D, id); }

bool StateGameBase::addController(ControllerBase* controller, const TavWString& id) {
  return controller && addUnique(m_controllers, controller, id);
}
bool StateGameBase::eraseController(const TavWString& id) { return m_controllers.remove(id); }
bool StateGameBase::eraseController(ControllerBase* controller) { return eraseByValue(m_controllers, controller); }

ControllerBase* StateGameBase::findController(const TavWString& id) const { return findValue(m_controllers, id); }

bool StateGameBase::addCamera(CameraBase* camera, const TavWString& id) {
  return camera && addUnique(m_cameras, camera, id);
}
bool StateGameBase::eraseCamera(const TavWString& id) { return m_cameras.remove(id); }
bool StateGameBase::eraseCamera(CameraBase* camera) { return eraseByValue(m_cameras, camera); }

CameraBase* StateGameBase::findCamera(const TavWString& id) const { return findValue(m_cameras, id); }

// An unknown id is not ignored: the present camera is detached and none is active afterwards.
// findViewer then falls back to the player.
void StateGameBase::setActiveCamera(const TavWString& id) {
  CameraBase* camera = findCamera(id);
  if (camera && camera == m_pActiveCamera) return;
  if (m_pActiveCamera) m_pActiveCamera->detachFromLayer(m_pLayer3D);
  m_pActiveCamera = nullptr;
  if (!camera) return;
  m_pActiveCamera = camera;
  if (m_pLayer3D) camera->attachToLayer(m_pLayer3D);
}

// Uses two passes so that every controller has finished preUpdate before the first update runs and
// may rely on what the others prepared.
void StateGameBase::updateControllers(float dt) {
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value) node->value->preUpdate(dt);
  }
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value) node->value->update(dt);
  }
}

void StateGameBase::updateCamera(float dt) {
  if (!m_pActiveCamera) return;
  m_pActiveCamera->update(dt);
  m_pActiveCamera->applyToLayer(m_pLayer3D);
}

// Actors.

void StateGameBase::removeActor(ActorBase* actor) {
  if (!actor) return;
  actor->setMainGraphicsActor(nullptr);
  actor->setMainPhysicsActor(nullptr);
  ActorBase::PhysicsMap& bodies = actor->getPhysicsActors();
  ActorBase::GraphicsMap& models = actor->getGraphicsActors();
  for (auto* node = bodies.begin(); node != bodies.end(); node = bodies.next(node)) {
    if (node->value) node->value->detach();
  }
  for (auto* node = models.begin(); node != models.end(); node = models.next(node)) {
    if (!node->value) continue;
    node->value->detach();
    node->value->setPhysicsActor(nullptr);
  }
  for (auto* node = bodies.begin(); node != bodies.end(); node = bodies.next(node)) {
    if (node->value && m_pPhysicsManager) m_pPhysicsManager->removeActor(node->value->getPhysicsActor());
  }
  actor->deletePhysicsActors();
  for (auto* node = models.begin(); node != models.end(); node = models.next(node)) {
    if (node->value && m_pLayer3D) m_pLayer3D->removeActor(node->value->getModel());
  }
  actor->deleteGraphicsActors();
}

// Clears the pointers that other objects keep to an actor about to be deleted: delayed entries,
// controllers, touch lists, collisions and this frame's animation events. The addresses in bodies
// serve only for comparison and are not followed.
void StateGameBase::forgetActor(ActorBase* actor, const TavArray<PhysicsActor*>& bodies) {
  for (uint32_t i = 0; i < m_delayedActors.size(); ++i) {
    if (m_delayedActors[i].actor == actor) m_delayedActors[i].actor = nullptr;
  }
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value && node->value->getActor() == actor) node->value->setActor(nullptr);
  }
  // The other actors' touch lists, and the collisions of their bodies with the actor's bodies,
  // which the touch lists are renewed from.
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    if (!node->value || node->value == actor) continue;
    ActorBase::PhysicsMap& holders = node->value->getPhysicsActors();
    for (auto* holder = holders.begin(); holder != holders.end(); holder = holders.next(holder)) {
      if (!holder->value) continue;
      holder->value->forgetActor(actor);
      PhysicsActor* body = holder->value->getPhysicsActor();
      if (!body || bodies.size() == 0) continue;
      TavArray<CollisionEvent>& collisions = body->getCollisions();
      // Walks backwards so that a removal does not shift an unchecked entry into a place already
      // passed. Counting from size down to 1 also keeps the unsigned index from wrapping when the
      // list is empty.
      for (uint32_t i = collisions.size(); i > 0; --i) {
        if (bodies.find(collisions[i - 1].other) != TavArray<PhysicsActor*>::invalidIndex) collisions.remove(i - 1);
      }
    }
  }
  for (uint32_t i = m_animEvents.size(); i > 0; --i) {
    if (m_animEvents[i - 1].actor == actor) m_animEvents.remove(i - 1);
  }
}

void StateGameBase::destroyActor(ActorBase* actor) {
  if (!actor) return;
  // The bodies are collected first because removeActor deletes the holders through which they are
  // reached, while forgetActor still needs their addresses afterwards.
  TavArray<PhysicsActor*> bodies;
  ActorBase::PhysicsMap& holders = actor->getPhysicsActors();
  for (auto* node = holders.begin(); node != holders.end(); node = holders.next(node)) {
    if (node->value && node->value->getPhysicsActor()) bodies.add(node->value->getPhysicsActor());
  }
  removeActor(actor);
  eraseActor(actor);
  forgetActor(actor, bodies);
  delete actor;
}

void StateGameBase::loadStateXml() { XMLStateGameBaseLoader::loadState(m_pXmlResource, this); }

namespace {
// Registers a built actor under id with the behaviour of its state actor element; a refused
// actor is deleted. The actor, or null.
ActorBase* registerSpawned(StateGameBase& state, ActorBase* actor, const char* id, const TiXmlElement* element) {
  if (!actor) return nullptr;
  if (!state.addActor(actor, TavWString(id))) {
    delete actor;
    return nullptr;
  }
  // Only actors described by a state actor element get a behaviour; spawnActor passes null and
  // leaves it alone. It is set before onActorAdded, so the hook sees the finished actor.
  if (element) {
    actor->setName(TavWString(id));
    const char* behavior = element->Attribute("behavior");
    const char* param = element->Attribute("behaviorParam");
    actor->setBehavior(behavior ? behavior : "");
    actor->setBehaviorParam(param ? param : "");
  }
  state.onActorAdded(actor);
  return actor;
}
}  // namespace

// Builds an actor from a SceneActor element under a new id. The id is checked before the XML is
// parsed, so a duplicate costs no loading. The state owns the result, and null means that nothing
// was registered.
ActorBase* StateGameBase::spawnActor(const char* sceneActorId, const char* id) {
  const char* actorId = id ? id : "";
  const char* sceneId = sceneActorId ? sceneActorId : "";
  if (findActor(TavWString(actorId))) {
    TAV_LOG_AT("ERROR: Duplicate id: actor \"%s\" already exists, Unable to spawn", actorId);
    return nullptr;
  }
  if (!m_pXmlResource) {
    TAV_LOG_AT("Unable to spawn \"%s\" because m_pXmlResource is not initialized", sceneId);
    return nullptr;
  }
  TiXmlElement* element = m_pXmlResource->getElement(TavWString("SceneActor"), TavWString(sceneId));
  if (!element) {
    TAV_LOG_AT("ERROR: Unable to find <SceneActor id=\"%s\" ...>. StateActor can't be created.", sceneId);
    return nullptr;
  }
  TAV_LOG_AT("Parsing <SceneActor id=\"%s\" ...", sceneId);
  return registerSpawned(*this, loadSceneActor(m_pXmlResource, element, this), actorId, nullptr);
}

ActorBase* StateGameBase::spawnStateActor(const TiXmlElement* element) {
  if (!element) {
    TAV_LOG_AT("No xml to make stateactor from");
    return nullptr;
  }
  const char* id = element->Attribute("id");
  if (!id) id = "";
  if (findActor(TavWString(id))) {
    TAV_LOG_AT("ERROR: Duplicate id: <StateActor id =\"%s\" ...> already exists, skipping...", id);
    return nullptr;
  }
  if (!m_pXmlResource) {
    TAV_LOG_AT("Unable to spawn a delayed actor because m_pXmlResource is not initialized");
    return nullptr;
  }
  ActorBase* actor =
      XMLStateGameBaseLoader::createStateActor(m_pXmlResource, const_cast<TiXmlElement*>(element), this);
  return registerSpawned(*this, actor, id, element);
}

// Works like spawnStateActor but builds from prepared data. updateDelayedActors uses it, so one
// entry can be spawned again each time the viewer comes back.
ActorBase* StateGameBase::spawnCachedActor(FastSpawnInfo* info) {
  if (!info) {
    TAV_LOG_AT("No pFastSpawnInfo to make stateactor from");
    return nullptr;
  }
  const TiXmlElement* element = XMLStateGameBaseLoader::getStateActorElement(info);
  const char* id = element ? element->Attribute("id") : nullptr;
  if (!id) id = "";
  if (findActor(TavWString(id))) {
    TAV_LOG_AT("ERROR: Duplicate id: <StateActor id =\"%s\" ...> already exists, skipping...", id);
    return nullptr;
  }
  if (!m_pXmlResource) {
    TAV_LOG_AT("Unable to spawn a delayed actor because m_pXmlResource is not initialized");
    return nullptr;
  }
  return registerSpawned(*this, XMLStateGameBaseLoader::spawnFromCache(info, this), id, element);
}

// Takes over entry.info, which the destructor deletes once per entry, so two entries must not
// share one.
bool StateGameBase::addDelayedActor(const DelayedActor& entry) {
  m_delayedActors.add(entry);
  return true;
}

// Spawns actors when the viewer comes near their place and destroys them when it is far off, with
// at most m_iSpawnBudget changes per frame to spread the cost. Without a camera or a player there
// is nothing to measure from and the lists stay as they are.
void StateGameBase::updateDelayedActors(float dt) {
  (void)dt;
  TavVector3D viewer;
  TavVector3D direction(0.0f, 0.0f, 1.0f);
  if (!findViewer(viewer, direction)) return;

  int32_t budget = m_iSpawnBudget;
  // The squared distance of a point and whether it lies in front of the viewer.
  auto measure = [&](const TavVector3D& point, bool& inFront) {
    const TavVector3D offset = point - viewer;
    inFront = direction.dot(offset) > kFrontThreshold;
    // Stays squared to spare a root. The limits it is compared with, spawnDistance among them,
    // therefore have to be squared distances too.
    return offset.lengthSquared();
  };
  for (uint32_t i = 0; i < m_delayedActors.size(); ++i) {
    DelayedActor& entry = m_delayedActors[i];
    bool inFront = false;
    if (entry.actor) {
      const float actorDistance = measure(entry.actor->getPosition(), inFront);
      // The margin keeps an actor at the border from flickering. With a spawnDistance of 100 and a
      // margin of 20, it appears at 100 or less and goes only at 120 or more.
      const float actorLimit = inFront ? entry.spawnDistance + kFrontRemoveMargin : kNearRemoveLimit;
      const float homeDistance = measure(entry.position, inFront);
      const float homeLimit = inFront ? entry.spawnDistance + kFrontRemoveMargin : kNearRemoveLimit;
      // Both the actor and its starting place have to be out of range. If only the actor counted,
      // one that had wandered off would be destroyed and spawned again at once beside the viewer.
      if (actorDistance < actorLimit || homeDistance < homeLimit) continue;
      ActorBase* actor = entry.actor;
      entry.actor = nullptr;
      destroyActor(actor);
    } else {
      const float distance = measure(entry.position, inFront);
      const float limit = inFront ? entry.spawnDistance : kNearSpawnLimit;
      if (distance > limit) continue;
      // An entry whose description cannot build an actor spends nothing: it would otherwise
      // use up the budget every frame and starve the entries after it.
      if (!entry.info) continue;
      entry.actor = spawnCachedActor(entry.info);
      // A failed spawn, for example over an id already in use, costs no budget and is tried again
      // next frame.
      if (!entry.actor) continue;
    }
    // Removals and spawns draw on the same budget. Entries beyond the break wait for a later
    // frame.
    if (--budget == 0) break;
  }
}

void StateGameBase::updateActors(float dt) {
  // The list holds one frame's events only, so updateGame has to read them in the same frame.
  m_animEvents.resize(0);
  TavList<GxAnim::TriggeredEvent> triggered;
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    ActorBase* actor = node->value;
    if (!actor) continue;
    actor->updateState(dt);
    actor->update(dt);
    if (actor->getTriggeredEvents(triggered, 1)) {
      for (auto* event = triggered.begin(); event != triggered.end(); event = triggered.next(event)) {
        m_animEvents.add(ActorAnimEvent{actor, event->value.entry ? event->value.entry->key : TavWString()});
      }
    }
    // Emptied after each actor, or its events would be counted for the next one as well.
    triggered.clear();
  }
}

// Picks the actor with the lowest score, which is its distance less a bonus for being in front.
// With facingWeight 5, one 10 away straight ahead scores 5 and beats one 8 away at the side, which
// scores 8. Height is ignored, as positions and facing are flattened to XZ.
ActorBase* StateGameBase::findTargetActor(ActorBase* from, float maxDistance, float minFacing, float facingWeight,
                                          bool targetableOnly) const {
  if (!from) return nullptr;
  const TavVector2D facing = from->getOrientation().rotate(TavVector3D(0.0f, 0.0f, 1.0f)).toVector2DXZ();
  const TavVector2D origin = from->getPosition().toVector2DXZ();
  ActorBase* best = nullptr;
  float bestScore = 1000000.0f;
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    ActorBase* actor = node->value;
    if (!actor || actor == from || (targetableOnly && !actor->isTargetable())) continue;
    const TavVector2D offset = actor->getPosition().toVector2DXZ() - origin;
    const float distance = offset.length();
    if (distance > maxDistance) continue;
    // A candidate at the origin itself has no direction: it counts as beside.
    const float facingValue = distance > 0.0f ? offset.normalised().dot(facing) : 0.0f;
    // The value is the cosine of the angle to the facing direction when that direction is level: 0
    // keeps the front half and 0.5 a cone of 60 degrees to each side.
    if (facingValue < minFacing) continue;
    const float score = distance - facingValue * facingWeight;
    // On equal scores the actor met first in the map stays. A score of 1000000 or more is not
    // chosen.
    if (score < bestScore) {
      best = actor;
      bestScore = score;
    }
  }
  return best;
}

bool StateGameBase::findViewer(TavVector3D& position, TavVector3D& direction) const {
  if (m_pActiveCamera) {
    position = m_pActiveCamera->getCurrentPosition();
    const TavVector3D view = m_pActiveCamera->getCurrentTarget() - position;
    const float length = view.length();
    // When the target lies almost on the camera the direction has no meaning and dividing by the
    // length would blow up, so +Z is used instead. updateDelayedActors needs a unit vector,
    // because it compares the dot product with a fixed threshold.
    direction = length >= 0.001f ? view * (1.0f / length) : TavVector3D(0.0f, 0.0f, 1.0f);
    return true;
  }
  const ActorBase* player = findActor(TavWString("Player"));
  if (!player) return false;
  position = player->getPosition();
  direction = player->getOrientation().rotate(TavVector3D(0.0f, 0.0f, 1.0f));
  return true;
}
