#pragma once
#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/particles/GxParticleSystem.h"

// A 2D actor that shows a particle effect (its own GxParticleSystem): particles cut from a
// texture grid, emitted and moved by the emitter, drawn in the actor's layer at
// (particle position x scale + offset). Only the actor's position, scale x and colour are used:
// rotation, skew, parent and blend mode are not (the quad renderer sets its own blend function).
//
// Follow on: the particles are drawn relative to the actor and travel with it. Follow off: the
// emitter moves to the actor's position (over the scale) each update and live particles stay
// where they were emitted, a trail.
class GxActor2DEffect : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DEffect)

  GxActor2DEffect() : m_bFollow(false) {}
  ~GxActor2DEffect() override { m_system.release(); }

  GxParticleSystem* getParticleSystem() { return &m_system; }
  void setFollow(bool follow) { m_bFollow = follow; }
  bool getFollow() const { return m_bFollow; }

  // Releases the effect, then the GxActor2D reset.
  void reset() override;
  void update(float dt) override;
  void render() override;
  // Whether (x, y) lies in the emitter's scaled particle bounds (half-open); false without an
  // emitter. The third value is not used.
  virtual bool hitTestBounds(float x, float y, float unused);

private:
  GxParticleSystem m_system;
  bool m_bFollow;
};
