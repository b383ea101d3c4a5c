#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/math/Matrix3D.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/layers/GxLayer3D.h"

// Models for the scene tests. The platform's model actor keeps no matrix, joints or animation
// frames; these subclasses keep them, as a platform that draws models does, so the holders' and
// actors' placement and animation logic can be seen.
namespace scene_test {

// An animation with a number of frames whose frame is the stored one.
class FramedAnim : public GxAnim {
public:
  explicit FramedAnim(float frames) : m_fFrames(frames) {}
  float getFrameCount() const override { return m_fFrames; }
  float getFrame() const override { return getCurrentFrame(); }

private:
  float m_fFrames;
};

// A model that keeps its matrix, has joints (each a matrix, named "joint<N>") and framed
// animations in place of the platform's frameless ones (added under the same names).
class PlacedModel : public GxActor3DModel {
public:
  PlacedModel() {}
  ~PlacedModel() override { ++s_destroyed; }

  void setMatrix(const TavMatrix3D& matrix) override { m_matrix = matrix; }
  void getMatrix(TavMatrix3D& out) const override { out = m_matrix; }
  bool attachToJoint(GxActor3D* actor, int32_t joint) override {
    (void)actor;
    return m_joints.count(joint) != 0;
  }
  int32_t getJointId(const char* name) const override {
    for (const auto& j : m_joints)
      if ("joint" + std::to_string(j.first) == name) return j.first;
    return -1;
  }
  bool getJointPosMatrix(int32_t joint, TavMatrix3D& out) const override {
    auto it = m_joints.find(joint);
    if (it == m_joints.end()) return false;
    out = it->second;
    return true;
  }
  bool getJointNormalMatrix(int32_t joint, TavMatrix3D& out) const override {
    return getJointPosMatrix(joint, out);
  }
  GxAnim* getAnimation(const TavWString& name) const override {
    auto it = m_anims.find(TavWStringToChar(name).c_str());
    return it == m_anims.end() ? nullptr : it->second.get();
  }

  void setJoint(int32_t joint, const TavMatrix3D& matrix) { m_joints[joint] = matrix; }
  // A character animation of that many frames.
  FramedAnim* addFramedAnimation(const char* name, float frames) {
    addAnimation(TavWString(name), TavWString(name), GxAnim3DModel::kTypeCharacter);
    auto& slot = m_anims[name];
    slot.reset(new FramedAnim(frames));
    return slot.get();
  }

  static inline int s_destroyed = 0;

private:
  TavMatrix3D m_matrix;
  std::map<int32_t, TavMatrix3D> m_joints;
  std::map<std::string, std::unique_ptr<FramedAnim>> m_anims;
};

// The model actor's shared empty name exists while a test runs.
class ModelModule {
public:
  ModelModule() {
    if (!GxActor3DModel::isInitialised()) GxActor3DModel::init();
  }
  ~ModelModule() { GxActor3DModel::shutdown(); }
};

}  // namespace scene_test
