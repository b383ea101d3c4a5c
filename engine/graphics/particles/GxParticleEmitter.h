#pragma once
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "engine/graphics/particles/GxParticleParams.h"

class DataResource;
class GxParticleSheet;
class GxQuadRenderer;

// The particle engine's own random numbers: one 32-bit linear congruential state shared by every
// emitter (state x 214013 + 2531011), 0 when the program starts and never reseeded by the game, so
// every run shows the same particles. random(a, b) = a + (state >> 16) / 65535 x (b - a).
float particleRandom(float a, float b);
uint32_t getParticleRandomState();
// Test seam: tests that compare particle runs start each run from the same state.
void setParticleRandomState(uint32_t state);

// Bounds of particle positions: min x, min y, max x, max y and an empty flag.
struct GxParticleBounds {
  float x0, y0, x1, y1;
  bool empty;

  GxParticleBounds() : x0(0.0f), y0(0.0f), x1(0.0f), y1(0.0f), empty(true) {}
  void clear() { empty = true; }
  // The first point after clear sets all four coordinates; later points widen them.
  void encapsulate(float x, float y);
  // Half-open: x0 <= x < x1 and y0 <= y < y1 (the empty flag is not consulted).
  bool testPoint(float x, float y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
  bool intersects(const GxParticleBounds& other) const;
};

// One live particle.
struct GxParticle {
  TavVector2D position;
  TavVector2D velocity;
  float gravity;           // added to the y velocity per second
  float radial;            // acceleration away from the emitter
  float tangential;        // acceleration across that
  float spin, spinDelta;   // radians per second, and its change per second
  float size, sizeDelta;   // scale of the cell, and its change per second
  float colour[4];         // red, green, blue, alpha, 0 to 1
  float colourDelta[4];    // change per second
  float age, life;         // seconds
};

// Emits up to kMaxParticles particles as its parameters describe, moves them with gravity,
// radial and tangential acceleration, interpolates their size, spin and colour over their life,
// and draws each as one cell of its sheet (not owned) through the shared quad renderer, all in one
// batch.
//
// The clock: kStopped after construction and once the duration has run out; fire starts it
// (kEndless for a negative duration, else seconds since fire). A stopped emitter still moves and
// draws its live particles until they die.
class GxParticleEmitter {
public:
  static constexpr int32_t kMaxParticles = 100;
  static constexpr float kStopped = -2.0f;
  static constexpr float kEndless = -1.0f;

  GxParticleEmitter(const GxParticleParams& params, GxParticleSheet* sheet);
  // From a parameter resource's first 128 bytes. A shorter resource (or none) is refused with a
  // log line: the emitter then has the zero parameters and never emits.
  GxParticleEmitter(const DataResource* resource, GxParticleSheet* sheet);
  GxParticleEmitter(const GxParticleEmitter& other);
  GxParticleEmitter& operator=(const GxParticleEmitter&) = delete;
  ~GxParticleEmitter();

  void fire();
  void fireAt(float x, float y);
  // Stops the clock; kill also removes every particle.
  void stop(bool kill);
  // Moves the emitter; moveParticles shifts the live particles along with it.
  void moveTo(float x, float y, bool moveParticles);
  void setOffset(float x, float y) {
    m_fOffsetX = x;
    m_fOffsetY = y;
  }
  void setScale(float scale) { m_fScale = scale; }
  void setBoundsTracking(bool on) { m_bTrackBounds = on; }
  float getAge() const { return m_fClock; }
  // The bounds with all four coordinates times the scale (the offset is not added).
  void getBounds(GxParticleBounds& out) const;

  void update(float dt);
  // Draws the live particles tinted by the actor colour (red, green, blue, alpha bytes).
  void render(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

  GxParticleParams& getParams() { return m_params; }
  const GxParticleParams& getParams() const { return m_params; }
  GxParticleSheet* getSheet() const { return m_pSheet; }
  int32_t getParticleCount() const { return m_iCount; }
  const GxParticle& getParticle(int32_t i) const { return m_particles[i]; }
  const TavVector2D& getPosition() const { return m_position; }
  float getScale() const { return m_fScale; }
  float getOffsetX() const { return m_fOffsetX; }
  float getOffsetY() const { return m_fOffsetY; }

private:
  void spawn();

  GxParticleParams m_params;
  GxParticleSheet* m_pSheet;
  float m_fClock;
  float m_fRemainder;  // fraction of a particle carried to the next update
  TavVector2D m_previous;
  TavVector2D m_position;
  float m_fOffsetX, m_fOffsetY;
  float m_fScale;
  int32_t m_iCount;
  GxParticleBounds m_bounds;
  bool m_bTrackBounds;
  GxQuadRenderer* m_pRenderer;
  GxParticle m_particles[kMaxParticles];
};
