#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor.h"

class GxAnim;
class GxAnimUI;
class GxLayerUI;
class GxUIResource;
class UIConnection;
class UIScreenManager;

// One pane of a pane layout: its id in its layer, its commands text ("name(arguments)" entries),
// its named animations, its signal and slot table (UIConnection) and the screen and drill names
// that its connections pass on. Made by class name from a controller's XML, bound to a pane of
// the layout, then owned by the GxLayerUI that stores it.
//
// The pane runtime (finding a pane by name in a layout archive, drawing, showing, moving and
// animating it) does not exist on this platform: binding always succeeds, the drawing,
// visibility, transform and playing operations have no effect and the getters give neutral
// values. The records (names, animations, commands, connections) are complete, ready to be fed
// to such a runtime.
//
// The connection table, the pane handle and the animations come from heap 6 (Slow Gfx). clear
// (also run by reset and the destructor) deletes them all: after a reset the pane has no
// connection table, and addConnection and emitSignal only log.
class GxActorUI : public GxActor {
public:
  TAV_CLASS_NAME(GxActorUI)
  using AnimationMap = TavMap<GxAnimUI*, TavWString>;
  using PaneMethod = void (GxActorUI::*)();
  using ScreenMethod = void (UIScreenManager::*)(TavWString);

  enum PaneType : int32_t { kPanePlain = 0, kPaneText = 1, kPaneButton = 3 };

  GxActorUI();
  ~GxActorUI() override;
  GxActorUI(const GxActorUI&) = delete;
  GxActorUI& operator=(const GxActorUI&) = delete;

  void reset() override;
  // GxActor's update, then the current animation's.
  void update(float dt) override;
  void render() override {}
  // Kept for the pane runtime (GxActor's flag).
  void setVisible(bool visible) override { GxActor::setVisible(visible); }
  virtual int32_t getPaneType() const { return kPanePlain; }
  virtual void onPointerLeave(uint8_t player, const TavVector2D& position) { (void)player, (void)position; }
  // The localisation id of a text pane; null for every other pane.
  virtual const TavWString* getLocID() const { return nullptr; }

  // Binds the pane to the layout pane paneName of layer under id (the pane runtime would look
  // paneName up). Always succeeds here.
  virtual bool bind(GxLayerUI* layer, const TavWString& paneName, const TavWString& id);
  const TavWString& getName() const { return m_name; }
  GxLayerUI* getLayer() const { return m_pLayer; }

  // Text properties the pane runtime would read; kept only.
  virtual void setTextProperty1(const TavWString& value) { m_textProperty[0] = value; }
  virtual void setTextProperty2(const TavWString& value) { m_textProperty[1] = value; }
  virtual void setTextProperty3(const TavWString& value) { m_textProperty[2] = value; }
  virtual void setTextProperty4(const TavWString& value) { m_textProperty[3] = value; }
  const TavWString& getTextProperty(uint32_t index) const { return m_textProperty[index < 4 ? index : 3]; }

  // Animations. addAnimation creates a GxAnimUI, loads it (resourceName from resource) and stores
  // it under id; an id already present keeps its animation: the refusal is logged and null comes
  // back.
  GxAnimUI* addAnimation(const TavWString& id, const TavWString& resourceName, GxUIResource* resource);
  GxAnim* getAnimation(const TavWString& id) const;
  const AnimationMap& getAnimations() const { return m_animations; }
  float getAnimationFrameCount(const TavWString& id) const;
  bool setAnimationMinFrame(const TavWString& id, float frame);
  bool setAnimationMaxFrame(const TavWString& id, float frame);
  // The pane runtime starts the animation through the play hook; without a hook (this platform)
  // none starts and false comes back. When the hook starts it, the pane's animation of that
  // name (if any) becomes the current one.
  using PlayAnimationHook = bool (*)(GxActorUI* pane, const TavWString& name);
  static void setPlayAnimationHook(PlayAnimationHook hook) { s_playHook = hook; }
  bool playAnimation(const TavWString& name);
  GxAnim* getCurrentAnimation() const { return m_pCurrentAnimation; }
  float getCurrentFrame() const;
  // Deletes the animations, the pane handle and the connection table.
  void clear();

  // Pane-runtime operations, without effect on this platform.
  void show() {}
  void hide() {}
  const TavVector2D& getPosition() const { return m_position; }
  const TavVector2D& getSecondVector() const { return m_secondVector; }
  virtual void setRotation(float angle) { (void)angle; }
  float getRotation() const { return 0.0f; }
  // Turns the pane to face direction: -acos(y) of the normalised vector when x > 0 or when x = 0
  // and y < 0, +acos(y) otherwise (y clamped to [-1, 1]). A zero vector turns it to angle 0.
  void setRotationFromVector(const TavVector2D& direction);
  void setFloatAttribute(float value) { (void)value; }

  // Commands.
  void setCommands(const TavWString& commands) { m_commands = commands; }
  const TavWString& getCommands() const { return m_commands; }
  // Reads the entry "name(arguments)" that starts at index start: the index after its ")", or -1
  // when start is at or past the end or no "(" and then ")" follow. Text between a ")" and the
  // next "(" belongs to the next name.
  int32_t getCommand(uint32_t start, TavWString& name, TavWString& arguments) const;

  // Screen and drill names passed on by "goToScreen()" and "startDrill()" slots; null restores
  // "NOSCREEN" and "NODRILL".
  void setNextScreen(const char* name);
  TavWString getNextScreen() const { return m_nextScreen; }
  void setDrillName(const char* name);
  TavWString getDrillName() const { return m_drillName; }

  // Connections (see UIConnection); both only log when the table is gone.
  void addConnection(const char* signal, const char* receiverID, const char* slot, PaneMethod paneMethod,
                     ScreenMethod screenMethod);
  bool emitSignal(const char* signal, TavMap<GxActorUI*, TavWString>* panes);
  UIConnection* getConnections() const { return m_pConnections; }

  static const char* const kNoScreen;  // "NOSCREEN"
  static const char* const kNoDrill;   // "NODRILL"

private:
  TavWString m_name;
  TavVector2D m_position;
  TavVector2D m_secondVector;
  TavWString m_commands;
  TavWString m_textProperty[4];
  GxLayerUI* m_pLayer;  // not owned
  AnimationMap m_animations;
  GxAnim* m_pCurrentAnimation;  // nothing starts one on this platform
  char* m_pPaneHandle;  // the pane runtime's pane (placeholder), made by bind
  UIConnection* m_pConnections;
  TavWString m_nextScreen;
  TavWString m_drillName;
  static inline PlayAnimationHook s_playHook = nullptr;
};
