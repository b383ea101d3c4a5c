#pragma once
// One screen layer of the XML-described UI: a graphics layer drawn by the GraphicsManager and a
// UIObject. It owns an ordered list of UIActors whose graphics live in an inner GxLayer2D (the
// list order is the drawing order: the last is on top) and routes the UI events that reach it.
//
// Routing (handleUIEvent), after the layer's own handlers and only while active:
//   "stylusDown"  the actors are hit-tested from the top: invisible and "EFFECT" (pick mode 1)
//                 actors are passed over; a disabled "STATIC" one (mode 0) under the point
//                 swallows the press; a disabled ordinary one is passed over; the first enabled
//                 one under the point is pressed, takes the focus when focusable and gets the
//                 event. A press that hits nothing leaves nothing pressed.
//   "stylusDrag"  to the pressed actor, if any.
//   "stylusUp"    ends the press; a pressed actor still enabled gets it, then "stylusTap" when
//                 the point is still inside it.
//   other         to the actor that had the focus when the event arrived.
// Update (only while active): the inner layer's update, then per actor the animation events of
// type "event" it fired in its last step become UI events on that actor, then its update.
// A layer draws while visible or active.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/graphics/core/GxLayer.h"
#include "engine/ui/UIObject.h"

class GxLayer2D;
class UIActor;

class UILayer : public GxLayer, public UIObject {
public:
  TAV_CLASS_NAME(UILayer)

  using ActorList = TavList<UIActor*>;
  using ActorNode = TavListNode<UIActor*>;

  UILayer();
  ~UILayer() override;

  // writeXml.
  void serialize(Serializer& serializer) override;
  int32_t getType() const override { return kTypeUI; }
  // clearActors, then the GxLayer reset.
  void reset() override;
  void update(float dt) override;
  void render() override;
  void onAdded(GraphicsManager* graphics) override;
  void onRemove(GraphicsManager* graphics) override;
  void onSuspend(GraphicsManager* graphics) override;
  void onResumed(GraphicsManager* graphics) override;

  virtual void setActive(bool active);
  virtual void setVisible(bool visible);
  bool isActive() const { return (m_flags & kFlagActive) != 0; }
  bool isVisible() const { return (m_flags & kFlagVisible) != 0; }
  void setAnimEventsEnabled(bool enabled) { m_bAnimEvents = enabled; }
  bool areAnimEventsEnabled() const { return m_bAnimEvents; }

  // Appends the actor under the id (taking it over); a duplicate id is logged and refused
  // (false, the caller keeps the actor).
  bool addActor(UIActor* actor, const TavWString& id);
  // Takes the actor out (not deleted); false when it is not in the list.
  bool removeActor(UIActor* actor);
  // Moves an actor of this layer just before the reference (at the end for null or a stranger).
  void moveActorBefore(UIActor* actor, UIActor* reference);
  bool insertActor(UIActor* actor, UIActor* reference);
  UIActor* findActor(const TavWString& id) const;
  ActorNode* findActorNode(const TavWString& id) const;
  const ActorList& getActorList() const { return m_actors; }
  GxLayer2D* getLayer2D() const { return m_pLayer2D; }
  void showActor(const TavWString& id);
  void hideActor(const TavWString& id);
  // Resets the inner layer and deletes every actor; nothing stays focused or pressed.
  void clearActors();

  void setFocus(const TavWString& id);
  void setFocusNode(ActorNode* node);
  void focusNext();
  void focusPrevious();
  UIActor* getFocusedActor() const;
  UIActor* getPressedActor() const;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void handleUICommand(UICommand* command) override;
  void handleUIEvent(UIEvent* event) override;

private:
  enum : uint8_t { kFlagVisible = 1, kFlagActive = 2 };

  bool canFocus(ActorNode* node) const;
  void walkFocus(bool forward);
  void deliverAnimEvents(UIActor* actor);

  ActorList m_actors;
  ActorNode* m_focusNode;  // m_actors.end() for none
  ActorNode* m_pressNode;  // m_actors.end() for none
  GxLayer2D* m_pLayer2D;
  uint8_t m_flags;
  bool m_bAnimEvents;
};
