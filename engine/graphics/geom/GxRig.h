#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/JOM.h"

// The skeleton and animation clips of a skinned mesh, built from the "rig" object of a mesh
// description; the mesh owns it. The engine builds and frees rigs but never evaluates them.
//
//   {"tree": [[a, parent, c], ...],          a joint entry is (a, c, parent, 0)
//    "bindpose": [[16 numbers], ...],        one 4x4 matrix each, in storage order
//    "clips": [{"name": "walk", "rate": 30, "framenum": 12,
//               "channels": [{"identmask": m, "animmask": m, "transscale": s,
//                             "basetrs": [9 integers], "frames": [[k, ...], ...]}]}]}
// The tree bound is one more than the largest parent value. Masks keep their low 16 bits; the
// frame count is truncated toward zero; a "frames" row gives as many keys as row 0 holds.
// Outside input is checked: an array shorter than what is read from it ("tree" element under 3,
// "bindpose" element under 16, "basetrs" under 9, a "frames" row shorter than row 0) or a count
// beyond its 16-bit field makes the rig invalid (isValid false, with a log line), and the mesh
// refuses its model. A missing array reads as empty; a clip without a name is skipped; a second
// clip of a stored name is deleted, the first kept.
class GxRig : public TavObject {
public:
  struct Channel {
    uint16_t identityMask;
    uint16_t animatedMask;
    float translationScale;
    int16_t baseTransform[9];
    uint16_t keyRows;
    uint16_t valuesPerRow;
    int16_t* keys;  // keyRows x valuesPerRow, row by row; owned; null without "frames"
  };
  struct Clip {
    Clip() : channelCount(0), rate(0.0f), frameCount(0), channels(nullptr) {}
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    uint16_t channelCount;
    float rate;
    int32_t frameCount;
    Channel* channels;  // owned
  };
  struct Joint {
    uint16_t values[4];
  };

  explicit GxRig(const JOM::Object* description);
  ~GxRig() override;
  GxRig(const GxRig&) = delete;
  GxRig& operator=(const GxRig&) = delete;

  bool isValid() const { return m_bValid; }
  uint16_t getJointCount() const { return m_uJointCount; }
  uint16_t getBindPoseCount() const { return m_uBindPoseCount; }
  uint16_t getTreeBound() const { return m_uTreeBound; }
  const Joint* getJoint(uint32_t i) const { return i < m_uJointCount ? &m_pJoints[i] : nullptr; }
  const TavMatrix3D* getBindPose(uint32_t i) const { return i < m_uBindPoseCount ? &m_pBindPoses[i] : nullptr; }
  const TavMap<Clip*, TavWString>& getClips() const { return m_clips; }
  const Clip* getClip(const TavWString& name) const;

private:
  bool read(const JOM::Object* description);
  static bool readClip(const JOM::Object* object, Clip& clip);

  bool m_bValid;
  uint16_t m_uJointCount;
  uint16_t m_uBindPoseCount;
  uint16_t m_uTreeBound;
  TavMatrix3D* m_pBindPoses;
  Joint* m_pJoints;
  TavMap<Clip*, TavWString> m_clips;
};
