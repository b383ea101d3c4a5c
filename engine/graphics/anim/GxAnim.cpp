#include "engine/graphics/anim/GxAnim.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

// Frames per second of frame time at rate 1.
constexpr float kFramesPerSecond = 30.0f;

// A step that leaves the range by more than this many spans takes the remainder at once instead
// of one pass per span: far outside the range (a reversed animation rewound onto a max frame of
// FLT_MAX) a pass may make no progress in float precision, and the loop would never end.
constexpr int32_t kPlainWrapPasses = 16;

// Passes the wrap loop may still make: one per whole loop left (loops + j < repeat).
double passesLeft(float loops, float repeat) {
  if (!(loops < repeat)) return 0.0;
  return std::ceil(static_cast<double>(repeat) - static_cast<double>(loops));
}

// Brings value, which lies distance beyond the end it left, back by whole spans as the wrap loop
// would: k = ceil(distance / span) passes when that many loops are left, else the end itself.
// Returns the distance from the far end of the range after the wrap (negative: clamp to the
// end it left), and counts the passes in loops.
double wrapRemainder(double distance, double span, float repeat, float& loops) {
  const double spans = std::ceil(distance / span);
  const double allowed = passesLeft(loops, repeat);
  if (!std::isfinite(spans) || spans > allowed) {
    loops = static_cast<float>(loops + allowed);
    return -1.0;
  }
  loops = static_cast<float>(loops + spans);
  // After k passes the value lies at k x span - distance short of the end it left.
  const double rest = std::fmod(distance, span);
  return rest == 0.0 ? span : rest;
}

}  // namespace

GxAnim::GxAnim()
    : m_fDelay(0.0f),
      m_fRepeat(0.0f),
      m_fLoops(0.0f),
      m_fFrame(0.0f),
      m_fPrevFrame(0.0f),
      m_fMinFrame(0.0f),
      m_fMaxFrame(FLT_MAX),
      m_fRate(1.0f),
      m_fUpdateRate(1.0f),
      m_uBlendMode(kBlendAlways),
      m_uFlags(0) {}

GxAnim::~GxAnim() { clearEvents(); }

GxAnim& GxAnim::operator=(const GxAnim& other) {
  copyFrom(other);
  return *this;
}

void GxAnim::reset() { clearEvents(); }

float GxAnim::getFrameCount() const { return 0.0f; }

void GxAnim::applyFrame(float) {}

float GxAnim::getFrame() const { return -1.0f; }

TavWString GxAnim::getName() const { return TavWString(); }

void GxAnim::update(float dt) {
  if (isPaused()) return;

  // Count the start delay down; what goes below 0 is the time left for this step.
  if (m_fDelay > 0.0f) {
    m_fDelay -= dt;
    if (m_fDelay >= 0.0f) return;
    dt = -m_fDelay;
    m_fDelay = 0.0f;
  }

  if (isReversed()) dt = -dt;

  const float first = getMinFrame();
  const float last = getMaxFrame();
  if (!(first < last)) {
    setFrame(last);
    return;
  }

  m_fPrevFrame = m_fFrame < first ? first : m_fFrame;
  float next = m_fPrevFrame + m_fRate * kFramesPerSecond * dt;

  // Wrap by whole spans while loops remain, else clamp to the end that was passed.
  const float span = last - first;
  if (next < first) {
    for (int32_t pass = 0; next < first && pass < kPlainWrapPasses; ++pass) {
      if (m_fLoops < m_fRepeat) {
        next += span;
        m_fLoops += 1.0f;
      } else {
        next = first;
      }
    }
    if (next < first) {
      const double rest = wrapRemainder(static_cast<double>(first) - next, span, m_fRepeat, m_fLoops);
      next = rest < 0.0 ? first : static_cast<float>(first + (span - rest));
    }
  } else if (next > last) {
    for (int32_t pass = 0; next > last && pass < kPlainWrapPasses; ++pass) {
      if (m_fLoops < m_fRepeat) {
        next -= span;
        m_fLoops += 1.0f;
      } else {
        next = last;
      }
    }
    if (next > last) {
      const double rest = wrapRemainder(static_cast<double>(next) - last, span, m_fRepeat, m_fLoops);
      next = rest < 0.0 ? last : static_cast<float>(last - (span - rest));
    }
  }

  if (next != m_fPrevFrame || std::isnan(next) || std::isnan(m_fPrevFrame)) setFrame(next);
}

void GxAnim::setFrame(float frame) {
  m_fFrame = frame;
  if (isDiscrete()) frame = std::trunc(frame + 0.5f);
  applyFrame(frame);
}

void GxAnim::setRandomFrame() { setFrame(TavRandom::getInstance().nextFloat() * getFrameCount()); }

void GxAnim::rewind() {
  m_fLoops = 0.0f;
  const float start = isReversed() ? m_fMaxFrame : m_fMinFrame;
  m_fPrevFrame = start;
  setFrame(start);
}

void GxAnim::setMinFrame(float frame) {
  m_fMinFrame = frame;
  if (getFrame() < frame) setFrame(frame);
}

void GxAnim::setMaxFrame(float frame) {
  m_fMaxFrame = frame;
  if (getFrame() > frame) setFrame(frame);
}

float GxAnim::getMinFrame() const { return m_fMinFrame > 0.0f ? m_fMinFrame : 0.0f; }

float GxAnim::getMaxFrame() const {
  const float countLast = getFrameCount() - 1.0f;
  const float last = m_fMaxFrame < countLast ? m_fMaxFrame : countLast;
  return last > 0.0f ? last : 0.0f;
}

void GxAnim::setUpdateRate(float rate) {
  m_fUpdateRate = rate;
  m_fRate = rate;
}

float GxAnim::getSpeedFactor() const { return m_fUpdateRate == 0.0f ? 1.0f : m_fRate / m_fUpdateRate; }

float GxAnim::getDuration() const {
  const float framesPerSecond = m_fRate * kFramesPerSecond;
  if (framesPerSecond == 0.0f) return FLT_MAX;
  return (getMaxFrame() - getMinFrame()) / framesPerSecond;
}

float GxAnim::getEventTime(const TavWString& name) const {
  const GxAnimEvent* event = findEvent(name);
  if (!event || event->getFrames().isEmpty()) return 0.0f;
  const float framesPerSecond = m_fRate * kFramesPerSecond;
  if (framesPerSecond == 0.0f) return FLT_MAX;
  return (event->getFrames()[0] - getMinFrame()) / framesPerSecond;
}

bool GxAnim::isFinished() const {
  if (m_fLoops < m_fRepeat) return false;
  if (isReversed()) return m_fFrame < getMinFrame();
  return m_fFrame > getMaxFrame();
}

void GxAnim::copyFrom(const GxAnim& other) {
  if (this == &other) return;
  m_fRepeat = other.m_fRepeat;
  m_fLoops = other.m_fLoops;
  m_fFrame = other.m_fFrame;
  m_fPrevFrame = other.m_fPrevFrame;
  m_fMinFrame = other.m_fMinFrame;
  m_fMaxFrame = other.m_fMaxFrame;
  m_fRate = other.m_fRate;
  m_fUpdateRate = other.m_fUpdateRate;
  m_uBlendMode = other.m_uBlendMode;
  const uint8_t playback = kFlagPaused | kFlagReversed | kFlagDiscrete;
  m_uFlags = static_cast<uint8_t>((m_uFlags & ~playback) | (other.m_uFlags & playback));

  for (EventMap::Node* n = other.m_events.begin(); n != other.m_events.end(); n = other.m_events.next(n)) {
    GxAnimEvent* copy = new GxAnimEvent();
    *copy = *n->value;
    copy->setId(n->value->getId());
    if (!addEvent(n->key, copy)) delete copy;
  }
}

bool GxAnim::addEvent(const TavWString& name, GxAnimEvent* event) {
  if (m_events.find(name) != m_events.end()) return false;
  return m_events.insert(event, name) != m_events.end();
}

GxAnimEvent* GxAnim::findEvent(const TavWString& name) const {
  EventMap::Node* n = m_events.find(name);
  return n != m_events.end() ? n->value : nullptr;
}

void GxAnim::clearEvents() { m_events.deleteAll(); }

bool GxAnim::isFrameCrossed(float x) const {
  float lo = m_fPrevFrame;
  float hi = m_fFrame;
  if (isReversed()) {
    lo = m_fFrame;
    hi = m_fPrevFrame;
  }
  if (lo < x && x <= hi) return true;
  // The step wrapped: the interval runs from lo to the end and from the start to hi.
  if (lo > hi) return (lo < x && x <= getMaxFrame()) || (x <= hi && x >= getMinFrame());
  return x == hi;
}

bool GxAnim::isEventTriggered(const GxAnimEvent* event) const {
  if (!event) return false;
  const TavArray<float>& frames = event->getFrames();
  for (uint32_t i = 0; i < frames.size(); ++i)
    if (isFrameCrossed(frames[i])) return true;
  return false;
}

GxAnimEvent* GxAnim::getTriggeredEvent(const TavWString& name) const {
  GxAnimEvent* event = findEvent(name);
  return isEventTriggered(event) ? event : nullptr;
}

bool GxAnim::collectTriggeredEvents(TavList<TriggeredEvent>& out, uint8_t mask) const {
  bool any = false;
  for (EventMap::Node* n = m_events.begin(); n != m_events.end(); n = m_events.next(n)) {
    if ((n->value->getCategory() & mask) == 0 || !isEventTriggered(n->value)) continue;
    out.pushBack(TriggeredEvent{n->value, n});
    any = true;
  }
  return any;
}

void GxAnim::writeAnimEvents(Serializer& serializer) const {
  for (EventMap::Node* n = m_events.begin(); n != m_events.end(); n = m_events.next(n)) {
    const GxAnimEvent* event = n->value;
    serializer.beginElement("AnimEvent");
    serializer.writeAttribute("id", TavWStringToChar(event->getId()));
    serializer.writeAttribute("type", TavWStringToChar(event->getType()));
    const TavArray<float>& frames = event->getFrames();
    if (!frames.isEmpty()) {
      TavWString text;
      for (uint32_t i = 0; i < frames.size(); ++i) {
        if (i > 0) text += ",";
        text += TavWString::fromFloat(frames[i], 2);
      }
      serializer.writeAttribute("frames", TavWStringToChar(text));
    }
    const TavArray<TavWString>& params = event->getParams();
    if (!params.isEmpty()) {
      TavWString text;
      for (uint32_t i = 0; i < params.size(); ++i) {
        if (i > 0) text += ",";
        text += params[i];
      }
      serializer.writeAttribute("params", TavWStringToChar(text));
    }
    serializer.endElement();
  }
}
