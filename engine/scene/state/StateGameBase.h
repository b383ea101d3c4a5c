#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/kernel/input/InputListeners.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/state/StateBase.h"
#include "engine/scene/state/StreamingRecords.h"
#include "engine/ui/UIListener.h"

class ActorBase;
class ActorBase2D;
class CameraBase;
class ControllerBase;
class GxActor3DDebug;
class GxLayer2D;
class GxLayer3D;
class PhysicsActor;
class PhysicsManager;
class UIManager;
class XmlResource;

// The engine's generic game-play state: a StateBase that owns a 3D scene layer (with a debug-
// drawing actor), a physics world, registries of 3D actors, 2D actors, controllers and cameras
// by id, a list of named 2D layers and its own UIManager. A concrete state derives from it,
// supplies updateGame and calls reinitState once with the resource id of its state XML.
//
// One frame (update), in order: the UI manager (also while paused); the base update hook; the
// first-frame unpause; from the eleventh update on, the pause menu's result, the time-scale
// check and the push of a requested pause menu; the home-menu request and quit; the cursor;
// then, unless paused, skipped once or replaying, the world update: slow motion, the scaled
// time, delayed actors, controllers (two passes), actors (in id order), the base update, the
// camera and the game logic (updateReplay instead in the replay mode 5).
//
// Pausing freezes the physics world (time scale 0) and runs the GraphicsManager at 1.0; every
// kind of pause shares the one paused flag and the saved scales. Escape asks for the pause menu
// for player 0; the pause menu (installed by the concrete state) is pushed when the request is
// pending and answers through the pause-menu result: 0 continues, 1 quits (the state is popped
// and deleted). Slow motion scales the world time by its factor and keeps both managers' time
// scales at it; a ramp moves the factor linearly to its target.
//
// The physics world is one per state: made by the first reinitState, kept by later ones, and
// retired from the kernel's manager list when the state goes, after its actors. The 3D layer
// joins the GraphicsManager before the 2D layers, so that the 2D layers draw over the scene
// and the layer records while recording.
class StateGameBase : public StateBase, public UIListener, public SceneHost {
public:
  TAV_CLASS_NAME(StateGameBase)
  using ActorMap = TavMap<ActorBase*, TavWString>;
  using Actor2DMap = TavMap<ActorBase2D*, TavWString>;
  using ControllerRegistry = TavMap<ControllerBase*, TavWString>;
  using CameraMap = TavMap<CameraBase*, TavWString>;

  // The mode in which updateReplay runs instead of updateGame.
  static constexpr int32_t kReplayMode = 5;
  // Updates before the pause-menu handling starts to look at its flags.
  static constexpr int32_t kStartupUpdates = 11;
  static constexpr int32_t kNoRequest = -1;
  static constexpr int32_t kPauseMenuContinue = 0;
  static constexpr int32_t kPauseMenuQuit = 1;
  // Home-menu request values from which the request leaves the home-menu pause.
  static constexpr int32_t kHomeMenuLeave = 2;
  // Frames of recorder history and the speed of a replay.
  static constexpr uint32_t kRecorderFrames = 900;
  static constexpr float kReplaySpeed = 0.5f;
  // Delayed-actor streaming: the default spawn budget per frame and the distance limits.
  static constexpr int32_t kDefaultSpawnBudget = 1;
  static constexpr float kFrontThreshold = 0.4f;
  static constexpr float kNearSpawnLimit = 3600.0f;      // 60 squared, beside or behind
  static constexpr float kNearRemoveLimit = 6400.0f;     // 80 squared, beside or behind
  static constexpr float kFrontRemoveMargin = 6000.0f;   // added to the spawn distance in front

  StateGameBase();
  ~StateGameBase() override;

  // State.
  void enter() override;
  void suspend(bool popping) override;
  void resume() override;
  void update(float dt) override;
  void load() override;

  using StateBase::reinitState;
  // Builds the scene from the state XML of that resource id.
  virtual void reinitState(const TavWString& resourceId);

  virtual void updateGame(float dt) = 0;
  virtual void onStateActorLoaded(ActorBase* actor, const TavWString& id) { (void)actor, (void)id; }
  virtual void setMode(int32_t mode);
  virtual int32_t queryValue() { return 0; }
  virtual void extraHook() {}
  virtual void updateDelayedActors(float dt);
  virtual void updateCamera(float dt);
  virtual GxActor3DDebug* getDebugActor() { return m_pDebugActor; }
  virtual void onActorAdded(ActorBase* actor) { (void)actor; }
  virtual void removeActor(ActorBase* actor);
  virtual void onPauseRequested() {}
  virtual void initRecording();
  virtual void startRecording();
  virtual void startReplay();
  virtual void stopReplay();
  virtual void updateReplay(float dt);
  virtual void onUnpause() {}
  virtual void onPauseMenuPushed() {}
  virtual void onHomeMenuOpen() {}

  int32_t getMode() const { return m_iMode; }
  int32_t getPreviousMode() const { return m_iPreviousMode; }
  float getTotalTime() const { return m_fTotalTime; }
  float getModeTime() const { return m_fModeTime; }
  int32_t getUpdateCount() const { return m_iUpdateCount; }

  // Pausing and time.
  void setPaused(bool pause, float& dt);
  bool isPaused() const { return m_bPaused; }
  void hidePlayerCursors();
  void setPhysicsTimeScale(float scale);
  // Asks for the pause menu on behalf of a player (0..3): pauses and marks the menu pending.
  void requestPauseMenu(uint8_t player, float dt);
  bool isPauseMenuPending() const { return m_bPauseMenuPending; }
  // The pause menu: a state that answers through the address getPauseMenuResult gives and pops
  // itself without deletion. Owned by this state.
  void setPauseMenu(State* menu);
  State* getPauseMenu() const { return m_pPauseMenu; }
  int32_t* getPauseMenuResultAddress() { return &m_iPauseMenuResult; }
  void setHomeMenuRequest(int32_t request) { m_iHomeMenuRequest = request; }
  int32_t getHomeMenuState() const { return m_iHomeMenuState; }

  bool isSlowMotion() const { return m_bSlowMotion; }
  float getSlowMotionFactor() const { return m_bSlowMotion ? m_fSlowFactor : 1.0f; }
  void setSlowMotion(float factor, float rampSeconds);
  void clearSlowMotion();
  void updateSlowMotion(float dt);
  void applySlowMotion();
  void resetTimeScalesForSuspend();

  // Scene parts (SceneHost).
  PhysicsManager* getPhysicsManager() const override { return m_pPhysicsManager; }
  GxLayer3D* getLayer3D() const override { return m_pLayer3D; }
  StateGameBase* getGameState() override { return this; }
  UIManager* getUIManager() const { return m_pUIManager; }
  XmlResource* getXmlResource() const { return m_pXmlResource; }
  bool addLayer2D(GxLayer2D* layer, const TavWString& name);
  GxLayer2D* findLayer2D(const TavWString& name) const;
  const TavList<GxLayer2DItem>& getLayers2D() const { return m_layers2D; }
  void setCursorLayerId(const TavWString& id) { m_sCursorLayerId = id; }
  void setCursorActorId(const TavWString& id) { m_sCursorActorId = id; }
  void startFade(int32_t mode, int32_t milliseconds);
  bool isFadeDone() const;
  void serialize(Serializer& serializer) override;

  // Registries. add: false (the registry unchanged, the object still the caller's) when the id
  // is taken; erase never deletes.
  bool addActor(ActorBase* actor, const TavWString& id);
  bool eraseActor(const TavWString& id);
  bool eraseActor(ActorBase* actor);
  ActorBase* findActor(const TavWString& id) const override;
  bool hasActor(const ActorBase* actor) const;
  bool addActor2D(ActorBase2D* actor, const TavWString& id);
  bool eraseActor2D(const TavWString& id);
  bool eraseActor2D(ActorBase2D* actor);
  ActorBase2D* findActor2D(const TavWString& id) const;
  // The controller registry hides the base state's pane controllers of the same name: those are
  // StateBase::findController.
  bool addController(ControllerBase* controller, const TavWString& id);
  bool eraseController(const TavWString& id);
  bool eraseController(ControllerBase* controller);
  ControllerBase* findController(const TavWString& id) const;
  bool addCamera(CameraBase* camera, const TavWString& id);
  bool eraseCamera(const TavWString& id);
  bool eraseCamera(CameraBase* camera);
  CameraBase* findCamera(const TavWString& id) const;
  // The camera of that id drives the 3D layer; an id without camera leaves none active.
  void setActiveCamera(const TavWString& id);
  CameraBase* getActiveCamera() const { return m_pActiveCamera; }
  const ActorMap& getActors() const { return m_actors; }
  const ControllerRegistry& getControllerRegistry() const { return m_controllers; }
  const CameraMap& getCameras() const { return m_cameras; }
  const Actor2DMap& getActors2D() const { return m_actors2D; }

  // Spawning and streaming.
  ActorBase* spawnActor(const char* sceneActorId, const char* id);
  ActorBase* spawnStateActor(const TiXmlElement* element);
  ActorBase* spawnCachedActor(FastSpawnInfo* info);
  // removeActor, unregistering and deleting; every delayed entry, controller and contact list
  // that points at the actor forgets it.
  void destroyActor(ActorBase* actor);
  bool addDelayedActor(const DelayedActor& entry);
  const TavArray<DelayedActor>& getDelayedActors() const { return m_delayedActors; }
  void setSpawnBudget(int32_t budget) { m_iSpawnBudget = budget; }
  int32_t getSpawnBudget() const { return m_iSpawnBudget; }
  void updateControllers(float dt);
  void updateActors(float dt);
  const TavArray<ActorAnimEvent>& getAnimEvents() const { return m_animEvents; }
  ActorBase* findTargetActor(ActorBase* from, float maxDistance, float minFacing, float facingWeight,
                             bool targetableOnly) const;

protected:
  // Escape asks for the pause menu for player 0.
  class EscapeListener : public KeyListener {
  public:
    void onKeyDown(KeyEvent event) override;
    bool pressed = false;
  };

  void updateCursor();
  // Where the delayed actors are measured from: the active camera's eye looking at its target,
  // else the actor "Player" looking along its orientation; false without either.
  bool findViewer(TavVector3D& position, TavVector3D& direction) const;
  // Reads the state XML into this state.
  void loadStateXml();
  // Every delayed entry, controller, touch list and collision (with one of bodies) that points
  // at an actor about to be deleted lets go of it.
  void forgetActor(ActorBase* actor, const TavArray<PhysicsActor*>& bodies);
  // Adds the state's layers to the GraphicsManager: the 3D layer first, then the 2D layers.
  void addSceneLayersToGraphics();
  void removeSceneLayers();

  TavWString m_sCursorLayerId;
  TavWString m_sCursorActorId;
  int32_t m_iMode;
  int32_t m_iPreviousMode;
  float m_fTotalTime;
  float m_fModeTime;
  ActorMap m_actors;
  Actor2DMap m_actors2D;
  ControllerRegistry m_controllers;
  CameraMap m_cameras;
  CameraBase* m_pActiveCamera;
  PhysicsManager* m_pPhysicsManager;
  GxLayer3D* m_pLayer3D;
  TavList<GxLayer2DItem> m_layers2D;
  UIManager* m_pUIManager;
  TavColour m_fogColour;
  XmlResource* m_pXmlResource;
  TavArray<ActorAnimEvent> m_animEvents;
  int32_t m_iSpawnBudget;
  TavArray<DelayedActor> m_delayedActors;
  GxActor3DDebug* m_pDebugActor;
  State* m_pPauseMenu;
  bool m_bPauseMenuOnStack;
  int32_t m_iUpdateCount;
  int32_t m_iHomeMenuRequest;
  int32_t m_iHomeMenuState;
  int32_t m_iPauseMenuResult;
  bool m_bPauseMenuPending;
  bool m_bPaused;
  float m_fPausedDt;
  float m_fSavedGraphicsTimeScale;
  float m_fSavedPhysicsTimeScale;
  float m_fSuspendedPhysicsTimeScale;
  bool m_bSkipUpdate;
  bool m_bSlowMotion;
  float m_fSlowFactor;
  float m_fSlowRampTime;
  float m_fSlowTarget;
  EscapeListener m_escape;
};
