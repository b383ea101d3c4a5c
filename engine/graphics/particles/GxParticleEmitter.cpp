/*
 * Simulates and draws a fixed pool of 2D particles. The live ones fill the front of the array,
 * m_iCount long. Firing sets a clock; update then advances it, ages and moves the live particles,
 * and spawns new ones along the path from m_previous to m_position. The random values come from
 * one generator state shared by the emitters, so the order of draws affects the results. Rendering
 * tints a sheet the emitter does not own and puts its colour back afterwards.
 */
#include "engine/graphics/particles/GxParticleEmitter.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/object/Assert.h"
#include "engine/files/DataResource.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/graphics/particles/GxQuadRenderer.h"

namespace {
uint32_t g_randomState = 0;
constexpr float kHalfPi = 1.57079632679489661923f;

// A colour channel 0 .. 1 scaled to a byte, truncated (values outside the range saturate).
uint32_t channelByte(float value, float scale) {
  const float v = value * scale;
  // Written as a negated test so that NaN also gives 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}
}  // namespace

// A linear congruential step whose upper 16 bits pick the point between a and b. Both ends can be
// reached: 0 gives a and 65535 gives b. From state 0 the next state is 2531011, so r is 38 and the
// range 0 to 1 yields about 0.00058.
float particleRandom(float a, float b) {
  g_randomState = g_randomState * 214013u + 2531011u;
  const uint32_t r = g_randomState >> 16;
  const long double value = static_cast<long double>(a) +
                            static_cast<long double>(r) * (1.0L / 65535.0L) * (static_cast<long double>(b) - a);
  return static_cast<float>(value);
}

uint32_t getParticleRandomState() { return g_randomState; }
void setParticleRandomState(uint32_t state) { g_randomState = state; }

void GxParticleBounds::encapsulate(float x, float y) {
  // The first point replaces the old coordinates, which mean nothing while the box is empty.
  if (empty) {
    x0 = x1 = x;
    y0 = y1 = y;
    empty = false;
    return;
  }
  if (x < x0) x0 = x;
  if (x > x1) x1 = x;
  if (y < y0) y0 = y;
  if (y > y1) y1 = y;
}

// Compares twice the distance between centres with the sum of the extents, which avoids halving.
// Boxes that only touch do not intersect: for 0..10 and 10..20 the test is 20 < 20.
bool GxParticleBounds::intersects(const GxParticleBounds& o) const {
  return std::fabs((x0 + x1) - (o.x0 + o.x1)) < (x1 - x0) + (o.x1 - o.x0) &&
         std::fabs((y0 + y1) - (o.y0 + o.y1)) < (y1 - y0) + (o.y1 - o.y0);
}

GxParticleEmitter::GxParticleEmitter(const GxParticleParams& params, GxParticleSheet* sheet)
    : m_params(params), m_pSheet(sheet), m_fClock(kStopped), m_fRemainder(0.0f), m_previous(0.0f, 0.0f),
      m_position(0.0f, 0.0f), m_fOffsetX(0.0f), m_fOffsetY(0.0f), m_fScale(1.0f), m_iCount(0), m_bTrackBounds(false),
      m_pRenderer(GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion)) {}

GxParticleEmitter::GxParticleEmitter(const DataResource* resource, GxParticleSheet* sheet)
    : GxParticleEmitter(GxParticleParams(), sheet) {
  const size_t size = resource ? resource->getDataSize() : 0;
  if (!resource || !m_params.read(resource->getData(), size)) {
    TAV_LOG_AT("ERROR: GxParticleEmitter: parameter resource of %zu bytes refused (needs %zu); the emitter stays idle",
               size, GxParticleParams::kBlockSize);
  }
}

// Copies only the live particles and shares the sheet, but acquires the renderer anew so that each
// destructor's release has its own acquire.
GxParticleEmitter::GxParticleEmitter(const GxParticleEmitter& other)
    : m_params(other.m_params), m_pSheet(other.m_pSheet), m_fClock(other.m_fClock), m_fRemainder(other.m_fRemainder),
      m_previous(other.m_previous), m_position(other.m_position), m_fOffsetX(other.m_fOffsetX),
      m_fOffsetY(other.m_fOffsetY), m_fScale(other.m_fScale), m_iCount(other.m_iCount), m_bounds(other.m_bounds),
      m_bTrackBounds(other.m_bTrackBounds), m_pRenderer(GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion)) {
  for (int32_t i = 0; i < m_iCount; ++i) m_particles[i] = other.m_particles[i];
}

GxParticleEmitter::~GxParticleEmitter() {
  if (m_pRenderer) m_pRenderer->release();
}

void GxParticleEmitter::fire() { m_fClock = m_params.duration < 0.0f ? kEndless : 0.0f; }

void GxParticleEmitter::fireAt(float x, float y) {
  // Stopping first makes moveTo treat this as a jump, so no particles appear between the old place
  // and the new one. Live particles carry on.
  stop(false);
  moveTo(x, y, false);
  fire();
}

void GxParticleEmitter::stop(bool kill) {
  m_fClock = kStopped;
  if (kill) {
    m_iCount = 0;
    m_bounds.clear();
  }
}

void GxParticleEmitter::moveTo(float x, float y, bool moveParticles) {
  const TavVector2D target(x, y);
  if (moveParticles) {
    const TavVector2D shift = target - m_position;
    for (int32_t i = 0; i < m_iCount; ++i) m_particles[i].position = m_particles[i].position + shift;
    // The start of the emission path shifts too, so moving everything together does not stretch
    // it.
    m_previous = m_previous + shift;
  } else {
    // A stopped emitter jumps: no streak of new particles from its old place.
    m_previous = m_fClock == kStopped ? target : m_position;
  }
  m_position = target;
}

void GxParticleEmitter::getBounds(GxParticleBounds& out) const {
  out = m_bounds;
  out.x0 *= m_fScale;
  out.y0 *= m_fScale;
  out.x1 *= m_fScale;
  out.y1 *= m_fScale;
}

void GxParticleEmitter::update(float dt) {
  // The clock.
  if (m_fClock >= 0.0f) {
    m_fClock += dt;
    // Checked before emission, so the update that reaches the duration emits nothing. A duration
    // of 0 therefore never emits.
    if (m_params.duration <= m_fClock) m_fClock = kStopped;
  }
  if (m_bTrackBounds) m_bounds.clear();

  // Age and move the live particles; a dead one's slot takes the last live particle.
  for (int32_t i = 0; i < m_iCount;) {
    GxParticle& p = m_particles[i];
    p.age += dt;
    if (p.life <= p.age) {
      --m_iCount;
      // The index stays put because this slot now holds a particle that has not been aged yet.
      // Array order is not preserved.
      m_particles[i] = m_particles[m_iCount];
      continue;
    }
    TavVector2D r = p.position - m_position;
    r.fastNormalise();
    // r points from the emitter to the particle, so a positive radial value pushes outwards. t is
    // r turned a quarter: (1, 0) becomes (0, 1).
    const TavVector2D t(-r.y, r.x);
    p.velocity = p.velocity + (r * p.radial + t * p.tangential) * dt;
    p.velocity.y += p.gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.spin += p.spinDelta * dt;
    p.size += p.sizeDelta * dt;
    for (int c = 0; c < 4; ++c) p.colour[c] += p.colourDelta[c] * dt;
    if (m_bTrackBounds) m_bounds.encapsulate(p.position.x, p.position.y);
    ++i;
  }

  // Emit, carrying the fraction of a particle over to the next update.
  if (m_fClock != kStopped) {
    // At 10 particles a second and dt 0.25, e is 2.5: two spawn and 0.5 is kept, so the next
    // update reaches 3.0 and spawns three. Particles that do not fit in a full pool are dropped,
    // not carried over.
    const float e = static_cast<float>(m_params.emissionRate) * dt + m_fRemainder;
    const float n = std::trunc(e);
    m_fRemainder = e - n;
    for (float k = 0.0f; k < n && m_iCount < kMaxParticles; k += 1.0f) spawn();
  }
  // Must come after spawning, which still needs the old position for the path.
  m_previous = m_position;
}

// Fills the slot just behind the live particles. The caller must make sure that m_iCount is below
// kMaxParticles, as nothing here checks it.
void GxParticleEmitter::spawn() {
  const GxParticleParams& q = m_params;
  GxParticle& p = m_particles[m_iCount];
  p.age = 0.0f;
  p.life = particleRandom(q.lifeMin, q.lifeMax);

  // Somewhere along the way the emitter moved since the last update, jittered a little.
  p.position = m_previous + (m_position - m_previous) * particleRandom(0.0f, 1.0f);
  p.position.x += particleRandom(-2.0f, 2.0f);
  p.position.y += particleRandom(-2.0f, 2.0f);

  // Direction 0 points towards negative y, and the spread is centred on the direction: a spread of
  // 1 gives -0.5 to 0.5 around it.
  float angle = q.direction - kHalfPi + particleRandom(0.0f, q.spread) - q.spread / 2.0f;
  if (q.relative) {
    const TavVector2D back = m_previous - m_position;
    // Adding the quarter turn back cancels the one above, so direction 0 now points straight back
    // along the emitter's movement.
    angle += std::atan2(back.y, back.x) + kHalfPi;
  }
  const float speed = particleRandom(q.speedMin, q.speedMax);
  p.velocity = TavVector2D(std::cos(angle), std::sin(angle)) * speed;

  p.gravity = particleRandom(q.gravityMin, q.gravityMax);
  p.radial = particleRandom(q.radialMin, q.radialMax);
  p.tangential = particleRandom(q.tangentialMin, q.tangentialMax);

  // Variation sets how far the start may stray towards the end value; the delta then reaches the
  // end value as life runs out. For 10 to 20 with variation 0.5, a start lies in 10..15; starting
  // at 14 with a life of 2 grows by 3 a second. A life of 0 gives unusable deltas, but update
  // removes that particle before applying them.
  p.size = particleRandom(q.sizeStart, q.sizeStart + (q.sizeEnd - q.sizeStart) * q.sizeVariation);
  p.sizeDelta = (q.sizeEnd - p.size) / p.life;
  p.spin = particleRandom(q.spinStart, q.spinStart + (q.spinEnd - q.spinStart) * q.spinVariation);
  p.spinDelta = (q.spinEnd - p.spin) / p.life;

  for (int c = 0; c < 4; ++c) {
    // Channels 0 to 2 are red, green and blue; 3 is alpha, with its own variation.
    const float variation = c < 3 ? q.colourVariation : q.alphaVariation;
    p.colour[c] = particleRandom(q.colourStart[c], q.colourStart[c] + (q.colourEnd[c] - q.colourStart[c]) * variation);
    p.colourDelta[c] = (q.colourEnd[c] - p.colour[c]) / p.life;
  }

  if (m_bTrackBounds) m_bounds.encapsulate(p.position.x, p.position.y);
  ++m_iCount;
}

void GxParticleEmitter::render(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  if (!m_pSheet || !m_pRenderer) return;
  const uint32_t sheetColour = m_pSheet->getColor(0);
  m_pRenderer->setBatching(GxQuadRenderer::kModeBatch);
  // A negative starting red is a switch, not a colour: the sheet keeps its own RGB, only the
  // particle's alpha applies, and the colour arguments are ignored.
  const bool keepSheetColour = m_params.colourStart[0] < 0.0f;
  for (int32_t i = 0; i < m_iCount; ++i) {
    const GxParticle& p = m_particles[i];
    uint32_t colour;
    if (keepSheetColour) {
      colour = (channelByte(p.colour[3], 255.0f) << 24) | (sheetColour & 0x00ffffffu);
    } else {
      colour = (channelByte(p.colour[3], alpha) << 24) | (channelByte(p.colour[0], red) << 16) |
               (channelByte(p.colour[1], green) << 8) | channelByte(p.colour[2], blue);
    }
    m_pSheet->setColor(colour, -1);
    m_pSheet->renderEx(p.position.x * m_fScale + m_fOffsetX, p.position.y * m_fScale + m_fOffsetY, p.spin * p.age,
                       p.size * m_fScale, 0.0f);
  }
  m_pRenderer->setBatching(GxQuadRenderer::kModeImmediate);
  // The tint was set on the sheet itself, so other users would otherwise inherit the last
  // particle's colour.
  m_pSheet->setColor(sheetColour, -1);
}
