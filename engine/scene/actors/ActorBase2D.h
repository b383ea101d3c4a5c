#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/scene/actors/ActorStateMachine.h"

class GxActor2D;
class GxLayer2D;

// The flat counterpart of ActorBase for the 2D layers of a scene state: a named actor owning 2D
// graphics actors by name, with the same pending-state machine and clock and a controller-message
// queue; no physics, control geometry, constants or state animations. The owned GxActor2D objects
// also sit in a GxLayer2D (deleting one takes it out of its layer).
class ActorBase2D : public TavObject, public ActorStateMachine {
public:
  using GraphicsMap = TavMap<GxActor2D*, TavWString>;

  ActorBase2D();
  // Runs the reset: every owned 2D actor is deleted.
  ~ActorBase2D() override;
  ActorBase2D(const ActorBase2D&) = delete;
  ActorBase2D& operator=(const ActorBase2D&) = delete;

  TAV_CLASS_NAME(ActorBase2D)

  // Clears the messages.
  virtual void update(float dt);
  virtual void attachToScene(GxLayer2D* layer) { (void)layer; }

  void setName(const TavWString& name) { m_name = name; }
  const TavWString& getName() const { return m_name; }

  // Takes ownership. A taken name logs and deletes the given actor (the first one stays).
  void addGraphicsActor(GxActor2D* actor, const TavWString& name);
  GxActor2D* findGraphicsActor(const TavWString& name) const;
  // Unlink only: the caller becomes the owner. By pointer: the first entry in name order.
  bool removeGraphicsActor(GxActor2D* actor);
  bool removeGraphicsActor(const TavWString& name);
  GraphicsMap& getGraphicsActors() { return m_graphicsActors; }

  // The answers of an actor without 3D holders.
  bool getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const;
  void startAnimation(const char* name, bool reversed);
  TavVector3D getPosition() const { return TavVector3D(); }

  // Deletes the owned 2D actors and puts the state machine back as constructed; the name and
  // the behaviour parameter stay.
  void reset();

private:
  TavWString m_name;
  GraphicsMap m_graphicsActors;
};
