#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor.h"

class GxAnim;
class GxLayer3D;

// The base of everything a 3D layer (GxLayer3D) updates and draws. An actor is listed in at most
// one layer: GxLayer3D::addActor sets the layer link, and GxLayer3D::removeActor,
// GxLayer3D::clearScene and removeFromLayer clear it; reset and the destructor take the actor out
// of its layer.
//
// The virtual interface also covers the model matrix, joints (one actor attached to a joint of
// another), named animations and the layer's frame recording; this base answers all of them
// empty (identity matrix, no joint, no animation, nothing recorded).
//
// Recording: when the playback flag is set, a layer that records calls prepareRecording (ring
// capacity) once, recordFrame (ring slot) after each recorded update and applyRecordedFrame
// (ring slot) while replaying; the replay mask says which recorded values a replayed frame puts
// back.
class GxActor3D : public GxActor {
public:
  // Replay mask bits.
  enum ReplayBits : int32_t {
    kReplayMatrix = 1 << 0,
    kReplayVisibility = 1 << 1,
    kReplayAnimFrames = 1 << 2,
    kReplayAnimTypes = 1 << 3,  // restores nothing
  };
  // Shadow modes, from the actor XML's "shadow": "cast" 1, "fall" 2, anything else 0.
  enum ShadowMode : uint8_t { kShadowNone = 0, kShadowCast = 1, kShadowFall = 2 };

  GxActor3D();
  // Takes the actor out of its layer.
  ~GxActor3D() override;
  GxActor3D(const GxActor3D&) = delete;
  GxActor3D& operator=(const GxActor3D&) = delete;

  // Takes the actor out of its layer.
  void reset() override { removeFromLayer(); }

  // The platform's model object; null here.
  virtual void* getModelData() const { return nullptr; }
  // The model matrix: ignored here, and the identity.
  virtual void setMatrix(const TavMatrix3D& matrix) { (void)matrix; }
  virtual void getMatrix(TavMatrix3D& out) const { out.setIdentity(); }
  // getJointId of the name, then attachToJoint; false for a joint the actor does not have.
  virtual bool attachToJointByName(GxActor3D* actor, const char* jointName);
  // Attaches the actor to one of this actor's joints: false, there are no joints here.
  virtual bool attachToJoint(GxActor3D* actor, int32_t joint) {
    (void)actor;
    (void)joint;
    return false;
  }
  // Joints of the model: 0 here.
  virtual int32_t getJointCount() const { return 0; }
  // The joint of that name, -1 for none.
  virtual int32_t getJointId(const char* jointName) const {
    (void)jointName;
    return -1;
  }
  // The joint's position and normal matrices; false (out unchanged) without that joint.
  virtual bool getJointPosMatrix(int32_t joint, TavMatrix3D& out) const {
    (void)joint;
    (void)out;
    return false;
  }
  virtual bool getJointNormalMatrix(int32_t joint, TavMatrix3D& out) const {
    (void)joint;
    (void)out;
    return false;
  }
  // The name of a joint (UTF-8), null without that joint.
  virtual const char* getJointName(int32_t joint) const {
    (void)joint;
    return nullptr;
  }
  // The animation of that name, or null.
  virtual GxAnim* getAnimation(const TavWString& name) const {
    (void)name;
    return nullptr;
  }
  // Frame recording (see above); nothing here.
  virtual void prepareRecording(uint32_t capacity) { (void)capacity; }
  virtual void recordFrame(int32_t slot) { (void)slot; }
  virtual void applyRecordedFrame(int32_t slot) { (void)slot; }

  // The layer link (set and cleared by GxLayer3D).
  GxLayer3D* getLayer() const { return m_pLayer; }
  void setLayer(GxLayer3D* layer) { m_pLayer = layer; }
  // When linked: out of the layer's list, and the link cleared.
  void removeFromLayer();
  // When linked: back into the linked layer's list (nothing when it is listed there).
  void addToLayer();

  // A mode of 3 or more is logged and ignored.
  void setShadowMode(uint8_t mode);
  uint8_t getShadowMode() const { return m_uShadowMode; }
  void setPlayback(bool playback) {
    m_uFlags = playback ? static_cast<uint8_t>(m_uFlags | kFlagPlayback) : static_cast<uint8_t>(m_uFlags & ~kFlagPlayback);
  }
  bool isPlayback() const { return (m_uFlags & kFlagPlayback) != 0; }
  void setReplayMask(int32_t mask) { m_iReplayMask = mask; }
  int32_t getReplayMask() const { return m_iReplayMask; }
  // Kept as UTF-8; the engine does not read it.
  void setName(const TavWString& name);
  const char* getName() const { return m_name.isEmpty() ? "" : m_name.data(); }

private:
  static constexpr uint8_t kFlagPlayback = 1;

  GxLayer3D* m_pLayer;    // not owned
  uint8_t m_uFlags;       // kFlagPlayback
  int32_t m_iReplayMask;  // ReplayBits; all set at first
  uint8_t m_uShadowMode;  // ShadowMode
  TavArray<char> m_name;  // UTF-8 with its terminating zero; empty when never named
};
