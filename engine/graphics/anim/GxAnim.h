#pragma once
#include <cfloat>
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/anim/GxAnimEvent.h"

class Serializer;

// The frame-based player every animation derives from (keyframe attribute animations, sprite
// animations, model and pane animations). Time model: a fractional current frame advanced by
// rate x 30 frames per second of frame time; a frame range, a repeat count, pause, reverse, a
// start delay and a discrete mode; and a set of named events that fire when the frame crosses
// their frames. Subclasses make a frame visible through applyFrame.
//
// Effective range: first = min frame when above 0, else 0; last = the smaller of the max frame
// and getFrameCount() - 1, or 0 when that is not above 0. A wrap moves the frame by one span
// (last - first), so frame last maps onto frame first; a run that has no loops left clamps to its
// end and rests there without further setFrame calls.
//
// The animation owns its events: reset, clearEvents and the destructor delete them.
class GxAnim : public TavObject {
public:
  using EventMap = TavMap<GxAnimEvent*, TavWString>;

  // One event that fired in the last step: the event (not owned) and the map entry that holds
  // it, whose key is the event's name.
  struct TriggeredEvent {
    GxAnimEvent* event;
    EventMap::Node* entry;
  };

  // Repeat count that never runs out.
  static constexpr float kRepeatForever = FLT_MAX;

  // Blend modes (read by the 3D model actor when it switches animations): bit 0 may blend from
  // this animation, bit 1 may blend to it.
  static constexpr uint8_t kBlendNever = 0;
  static constexpr uint8_t kBlendFrom = 1;
  static constexpr uint8_t kBlendTo = 2;
  static constexpr uint8_t kBlendAlways = 3;

  GxAnim();
  ~GxAnim() override;
  GxAnim(const GxAnim&) = delete;
  // Same as copyFrom.
  GxAnim& operator=(const GxAnim& other);

  // Returns the animation to an empty state; the base deletes its events.
  virtual void reset();
  // Frames the subclass can show; 0 in the base.
  virtual float getFrameCount() const;
  // Makes a frame visible (already rounded in discrete mode); nothing in the base.
  virtual void applyFrame(float frame);
  // The frame as the subclass sees it; -1 in the base.
  virtual float getFrame() const;
  // One step of dt seconds (see GxAnim.cpp for the order of the rules).
  virtual void update(float dt);
  // The name of a keyframe animation in its library; empty for the other kinds.
  virtual TavWString getName() const;

  // Stores the frame and calls applyFrame (with the frame rounded to the nearest integer in
  // discrete mode; the stored frame keeps its fraction).
  void setFrame(float frame);
  // setFrame of a uniform draw in [0, 1] times getFrameCount.
  void setRandomFrame();
  // Loops done 0; frame and previous frame to the min frame as set (the max frame as set when
  // reversed).
  void rewind();

  void setPaused(bool paused) { setFlag(kFlagPaused, paused); }
  bool isPaused() const { return (m_uFlags & kFlagPaused) != 0; }
  void setReversed(bool reversed) { setFlag(kFlagReversed, reversed); }
  bool isReversed() const { return (m_uFlags & kFlagReversed) != 0; }
  void setDiscrete(bool discrete) { setFlag(kFlagDiscrete, discrete); }
  bool isDiscrete() const { return (m_uFlags & kFlagDiscrete) != 0; }

  void setRepeat(float repeat) { m_fRepeat = repeat; }
  float getRepeat() const { return m_fRepeat; }
  float getLoopCount() const { return m_fLoops; }
  // Seconds to wait before frames advance; counted down by update.
  void setDelay(float seconds) { m_fDelay = seconds; }
  float getDelay() const { return m_fDelay; }

  // Store the value; move the frame into the new bound when getFrame lies beyond it.
  void setMinFrame(float frame);
  void setMaxFrame(float frame);
  // The effective range (see above).
  float getMinFrame() const;
  float getMaxFrame() const;
  // The values as set.
  float getMinFrameSet() const { return m_fMinFrame; }
  float getMaxFrameSet() const { return m_fMaxFrame; }
  // The stored frame and the frame before the last step.
  float getCurrentFrame() const { return m_fFrame; }
  float getPreviousFrame() const { return m_fPrevFrame; }

  // The animation's own rate; resets the speed factor to 1.
  void setUpdateRate(float rate);
  float getUpdateRate() const { return m_fUpdateRate; }
  // rate := factor x update rate.
  void setSpeedFactor(float factor) { m_fRate = factor * m_fUpdateRate; }
  // rate / update rate; 1 when the update rate is 0.
  float getSpeedFactor() const;
  float getRate() const { return m_fRate; }
  // Seconds from the first to the last frame at the current rate; for an event, seconds from
  // the first frame to the event's first frame (0 when no event has that name or it has no
  // frames). An animation whose rate is 0 never gets there: FLT_MAX.
  float getDuration() const;
  float getEventTime(const TavWString& name) const;

  // False while loops remain; then true only when the frame lies strictly beyond the end of the
  // run (past the last frame, or before the first when reversed). A run ended by update rests
  // exactly on its end frame, which does not count.
  bool isFinished() const;

  void setBlendMode(uint8_t mode) { m_uBlendMode = mode; }
  uint8_t getBlendMode() const { return m_uBlendMode; }

  // Copies the playback settings (not the start delay) and adds a copy of each of other's
  // events under the same name (a name already present keeps its event).
  void copyFrom(const GxAnim& other);

  // Events. addEvent stores the event under the name and takes it over; false, with nothing
  // stored, when the name exists (the caller still owns the event).
  bool addEvent(const TavWString& name, GxAnimEvent* event);
  GxAnimEvent* findEvent(const TavWString& name) const;
  const EventMap& getEvents() const { return m_events; }
  void clearEvents();

  // Whether the last step crossed frame x (see GxAnim.cpp).
  bool isFrameCrossed(float x) const;
  // True when one of the event's frames was crossed; false for null.
  bool isEventTriggered(const GxAnimEvent* event) const;
  GxAnimEvent* getTriggeredEvent(const TavWString& name) const;
  // Appends every triggered event whose category bit is in the mask, in name order; true when
  // it appended any.
  bool collectTriggeredEvents(TavList<TriggeredEvent>& out, uint8_t mask) const;

  // Writes every event as an "AnimEvent" element with "id", "type", "frames" (2 decimals) and
  // "params".
  void writeAnimEvents(Serializer& serializer) const;

protected:
  static constexpr uint8_t kFlagPaused = 1;
  static constexpr uint8_t kFlagReversed = 2;
  static constexpr uint8_t kFlagDiscrete = 4;

  void setFlag(uint8_t flag, bool on) { m_uFlags = on ? (m_uFlags | flag) : (m_uFlags & ~flag); }

  float m_fDelay;       // start delay left, seconds
  float m_fRepeat;      // wrap-arounds allowed; FLT_MAX endless
  float m_fLoops;       // wrap-arounds since the last rewind
  float m_fFrame;       // current frame, fractional
  float m_fPrevFrame;   // frame before the last step
  float m_fMinFrame;    // first frame as set
  float m_fMaxFrame;    // last frame as set
  float m_fRate;        // update rate x speed factor
  float m_fUpdateRate;  // the animation's own rate
  uint8_t m_uBlendMode;
  uint8_t m_uFlags;
  EventMap m_events;
};
