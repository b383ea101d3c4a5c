#pragma once
// The base of every element a UILayer holds: a positioned, hit-testable 2D attribute actor that
// is also a UIObject. A plain UIActor draws nothing (an invisible hot spot or a group parent);
// its kinds own Gx actors that draw in the layer's GxLayer2D with the UI actor as their parent.
//
// Matrix: as GxActor2DAttribute's, with the UI position added to the Gx position.
// Hit test: never when invisible; the point less ((UI position + Gx position) - rotate centre)
// must lie strictly inside the border (scale and rotation play no part), so with the default
// empty border nothing is ever inside.
// Pick mode (how the layer treats a press): 0 static, 1 effect (never offered), 2 normal.
//
// Attributes taken (booleans as UIAttribute::asBool; number lists of the wrong length change
// nothing): "class" (ignored), "focusable", "visible", "enabled", "border" (x, y, w, h),
// "position" (UI position), "translate" (Gx position), "scale", "rotate" (one number, degrees),
// "color" (R, G, B, A, each truncated and cut to 8 bits), "initAnim", "rotateCenter" (two or
// more numbers), "colorBlend" ("add", "sub"), "blend" ("blend", "add", "sub", "modulate",
// "add_modulate", "modulatemasked"; anything else 0); the rest goes to UIObject.
// Command taken: "playAnim" (a fresh copy of the manager's animation, unpaused and rewound).
//
// Writer: a "UIActor" element ("class" first for a kind), the UIObject attributes, "position",
// "translate", "scale" ("%4.2f,%4.2f"), "rotate" ("%4.3f" degrees, when not 0), "rotateCenter",
// "focusable", "visible", "enabled", "colorBlend" (when not 0), "initAnim" (when set), then one
// "AnimEvent" element per registered event. "border", "color" and "blend" are not written.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/TavRect.h"
#include "engine/graphics/actors/GxActor2DAttribute.h"
#include "engine/ui/UIObject.h"

class GxActor2D;
class GxAnimEvent;
class TiXmlElement;
class UILayer;

class UIActor : public GxActor2DAttribute, public UIObject {
public:
  TAV_CLASS_NAME(UIActor)

  enum PickMode : int32_t { kPickStatic = 0, kPickEffect = 1, kPickNormal = 2 };
  // getUIActorType values.
  enum Type : int32_t { kTypeActor = 0, kTypeText = 1, kTypeButton = 2, kTypeTimer = 3, kTypeEffect = 4, kTypeMovie = 5 };

  // An animation event the attached animation fired in its last step, and its id.
  struct TriggeredEvent {
    GxAnimEvent* event;
    TavWString id;
  };
  using AnimEventMap = TavMap<GxAnimEvent*, TavWString>;

  UIActor();
  ~UIActor() override;

  // writeXml.
  void serialize(Serializer& serializer) override;
  // The Gx attributes back to their defaults; the UI fields stay.
  void reset() override;
  void update(float dt) override;
  void render() override {}
  void setVisible(bool visible) override { GxActor2DAttribute::setVisible(visible); }
  void updateMatrix() override;
  void onColorChanged() override {}

  virtual int32_t getUIActorType() const { return kTypeActor; }
  virtual void writeAnimEvents(Serializer& serializer);
  virtual void acquireResources() {}
  virtual void releaseResources() {}
  virtual GxActor2D* getGxActor2D() { return nullptr; }
  virtual void insertIntoLayer(UILayer* layer, UIActor* before) { (void)layer; (void)before; }
  virtual void setLayer(UILayer* layer) { m_pLayer = layer; }
  virtual TavVector2D getUIPosition() const { return m_uiPosition; }
  // Appends each registered event of at least three parameters whose third names the attached
  // animation, whose category is in the mask and whose frames the animation crossed in its
  // last step; whether any was appended. False without an attached animation.
  virtual bool getTriggeredAnimEvents(TavArray<TriggeredEvent>& out, uint8_t mask);
  virtual bool isPointInside(const TavVector2D& point);
  virtual bool isPointInside(float x, float y) { return isPointInside(TavVector2D(x, y)); }
  virtual bool removeFromLayer() {
    m_pLayer = nullptr;
    return true;
  }

  // UIObject
  void writeXml(Serializer& serializer) override;
  void setUIManager(UIManager* manager) override { UIObject::setUIManager(manager); }
  bool setAttribute(UIAttribute* attribute) override;
  void handleUICommand(UICommand* command) override;
  // While enabled, "buttonPress" / "buttonRelease" handlers with a param run only for the key
  // it names; while disabled every handler of the event's name runs.
  void handleUIEvent(UIEvent* event) override;
  void writeAttributes(Serializer& serializer) override;

  // Stores the UI position and rebuilds the matrix at once.
  void setUIPosition(const TavVector2D& position);
  UILayer* getLayer() const { return m_pLayer; }
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  bool isFocusable() const { return m_bFocusable; }
  void setFocusable(bool focusable) { m_bFocusable = focusable; }
  bool isEnabled() const { return m_bEnabled; }
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  int32_t getPickMode() const { return m_iPickMode; }
  void setPickMode(int32_t mode) { m_iPickMode = mode; }
  const TavRect& getBorder() const { return m_border; }
  void setBorder(const TavRect& border) { m_border = border; }
  const TavWString& getInitAnim() const { return m_initAnim; }
  // A colour channel from data: truncated toward zero, then its low 8 bits.
  static uint8_t colourChannel(float value);

  // Registers the event under the id and takes it over; false, taking nothing, when the id is
  // held already (the caller keeps and deletes its event).
  bool addAnimEvent(const TavWString& id, GxAnimEvent* event);
  GxAnimEvent* findAnimEvent(const TavWString& id) const;
  uint32_t getAnimEventCount() const { return m_animEvents.size(); }
  // The "AnimEvent" children of the actor's element (parseUIActorAnimEvents).
  void readAnimEvents(const TiXmlElement* element);

private:
  // Attaches a copy of the manager's animation of that name, or none.
  void attachAnim(const TavWString& name);

  UILayer* m_pLayer;
  TavRect m_border;
  bool m_bFocusable;
  bool m_bEnabled;
  AnimEventMap m_animEvents;
  TavVector2D m_uiPosition;
  int32_t m_iPickMode;
  TavWString m_initAnim;
};

// The "AnimEvent" children of a UI actor's element, registered with UIActor::addAnimEvent
// under their "id" (an event whose id the actor holds is dropped; one without "id" is logged
// and skipped). Categories as parseAnimEvents gives them. Nothing for a null actor or element.
void parseUIActorAnimEvents(UIActor* actor, const TiXmlElement* element);
