#pragma once
#include "engine/scene/cameras/CameraBase.h"

class ActorBase;
class PhysicsManager;
struct IntersectQuery;

// A camera that works out its desired points at every update from the actors of its state.
//
// Eye base point E: the followed actor's position (follow mode 1, when the actor exists), else
// the fixed point (follow mode 2); otherwise the update stops and the current points stay.
// Target T: the aimed actor's position (target mode 1, when it exists), else the fixed target
// (mode 2), else the point 5 units ahead of the followed actor along its own z axis; with no
// followed actor to take that point from, the previous desired target stays. The target offset is
// added (turned by the aimed actor's orientation when the offsets are relative), then T is
// clamped into the limit box. The eye is E plus the camera offset (turned to the heading of
// T - E when relative). With a field-of-view target, the field of view runs from its minimum to
// its maximum as an actor's coordinate on one axis runs over a range (the minimum for an empty
// range). Last, a segment query of the physics world pulls the eye in to the first body between
// the followed actor and the eye (the result of the world's last run is used), and the points
// move as in CameraBase.
//
// XML, after CameraBase's keys, in this order (a missing or empty key changes nothing unless
// said): "type" ("relative" turns the offsets; anything else, or none, does not), "follow"
// (present: follow that actor), "followpos" (follow the fixed point; wins over "follow"),
// "targetpos", "targetlimitbox" ("x,y,z;x,y,z": any two corners; without ";" nothing), "target"
// (present: aim at that actor; wins over "targetpos"), "followbone", "forceangle",
// "followbonesetting" ("no_vertical"), "camoffset", "tgtoffset", "fovtarget" (the actor whose
// position drives the field of view, then "fov" (both limits), "minfov", "maxfov", and
// "minfovz"/"maxfovz" (only both together: the z axis over that range)). "followbone",
// "forceangle" and "followbonesetting" are kept but move neither point.
class CameraFollow : public CameraBase {
public:
  enum FollowMode : int32_t { kFollowNone = 0, kFollowActor = 1, kFollowPosition = 2 };
  enum TargetMode : int32_t { kTargetAhead = 0, kTargetActor = 1, kTargetPosition = 2 };
  // How far ahead of the followed actor the camera aims without a target.
  static constexpr float kAheadDistance = 5.0f;
  // The bodies the obstruction query sees: those with a collision response.
  static constexpr uint32_t kObstructionMask = 8;
  static constexpr float kLimit = 999.0f;

  // The field of view driven by where an actor stands along one axis.
  struct FovTarget {
    bool m_bEnabled = false;
    float m_fMaxFov = 0.0f;
    float m_fMinFov = 0.0f;
    int32_t m_iAxis = 0;       // 0 x, 1 y, 2 z
    TavWString m_actorName;    // the actor whose position drives it
    float m_fAxisMin = 0.0f;
    float m_fAxisMax = 0.0f;
  };

  CameraFollow();
  // Takes the obstruction query out of the world it joined and deletes it.
  ~CameraFollow() override;

  TAV_CLASS_NAME(CameraFollow)

  void update(float dt) override;
  void loadFromXML(const TiXmlElement* element) override;
  // With a followed actor in follow mode 1: the desired points from its pose and the offsets.
  void snap() override;
  virtual void avoidObstruction();

  void setFollowActor(const TavWString& id, const TavVector3D& cameraOffset, const TavWString& bone);
  void setFollowPosition(const TavVector3D& position);
  void setTargetActor(const TavWString& id, const TavVector3D& targetOffset);
  void setTargetPosition(const TavVector3D& position);
  void setNoVertical(bool noVertical) { m_bNoVertical = noVertical; }
  void setSnapDistance(float distance) { m_fSnapDistance = distance; }

  int32_t getFollowMode() const { return m_iFollowMode; }
  int32_t getTargetMode() const { return m_iTargetMode; }
  const TavWString& getFollowName() const { return m_followName; }
  const TavWString& getTargetName() const { return m_targetName; }
  const TavWString& getFollowBone() const { return m_followBone; }
  // Kept for the bone placement, which nothing does yet: always -1.
  int32_t getFollowBoneIndex() const { return m_iFollowBoneIndex; }
  const TavVector3D& getLoadedTargetOffset() const { return m_vLoadedTargetOffset; }
  const TavVector3D& getFollowPosition() const { return m_vFollowPosition; }
  const TavVector3D& getTargetPosition() const { return m_vTargetPosition; }
  const TavVector3D& getCameraOffset() const { return m_vCameraOffset; }
  const TavVector3D& getTargetOffset() const { return m_vTargetOffset; }
  const TavVector3D& getLimitMin() const { return m_vLimitMin; }
  const TavVector3D& getLimitMax() const { return m_vLimitMax; }
  bool isRelative() const { return m_bRelative; }
  bool isNoVertical() const { return m_bNoVertical; }
  float getSnapDistance() const { return m_fSnapDistance; }
  bool hasForceAngle() const { return m_bForceAngle; }
  float getForceAngle() const { return m_fForceAngle; }
  const FovTarget& getFovTarget() const { return m_fovTarget; }
  const IntersectQuery* getQuery() const { return m_pQuery; }

private:
  ActorBase* findActor(const TavWString& id) const;

  int32_t m_iFollowMode;
  int32_t m_iTargetMode;
  TavVector3D m_vFollowPosition;
  TavVector3D m_vTargetPosition;
  TavWString m_followName;
  TavWString m_targetName;
  TavWString m_followBone;
  int32_t m_iFollowBoneIndex;
  TavVector3D m_vCameraOffset;
  TavVector3D m_vTargetOffset;
  TavVector3D m_vLoadedTargetOffset;
  bool m_bNoVertical;
  float m_fSnapDistance;
  bool m_bRelative;
  TavVector3D m_vLimitMin;
  TavVector3D m_vLimitMax;
  FovTarget m_fovTarget;
  bool m_bForceAngle;
  float m_fForceAngle;
  IntersectQuery* m_pQuery;        // owned
  PhysicsManager* m_pQueryWorld;   // the world the query joined
};
