#pragma once
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"

class GxLayer3D;
class SceneHost;
class TiXmlElement;

// from + (to - from) x weight, component-wise.
TavVector3D lerpVector3D(const TavVector3D& from, const TavVector3D& to, float weight);
float lerpFloat(float from, float to, float weight);
// b unless b is greater than a; b when b is greater than a, else a.
float floatMin(float a, float b);
float floatMax(float a, float b);

// A camera of a game-play state: a desired eye point and target point, and the current ones
// that move towards them by a fixed fraction (the weight) at every update, whatever the frame
// time; the first update after construction puts them on the desired points at once. While it
// is attached (the state's active camera) applyToLayer writes a look-at view and a perspective
// projection into camera 1 of the 3D layer.
//
// The field of view is in degrees (60 unless the XML says otherwise); the projection takes
// radians, so it is converted there. An aspect of 0 (the default) means the layer's own shape:
// its width over its height.
//
// XML ("Camera" element; a float attribute that is missing or empty leaves its field as it is):
//   "id", "fov", "aspect", "near", "far", "weight".
class CameraBase : public TavObject {
public:
  static constexpr float kDefaultFov = 60.0f;  // degrees
  static constexpr float kDefaultNear = 0.1f;
  static constexpr float kDefaultFar = 1000.0f;
  // The camera data of the 3D layer that scene cameras write.
  static constexpr uint32_t kLayerCamera = 1;

  CameraBase();
  ~CameraBase() override {}
  CameraBase(const CameraBase&) = delete;
  CameraBase& operator=(const CameraBase&) = delete;

  TAV_CLASS_NAME(CameraBase)

  // The first call snaps the current points to the desired ones; later calls move them by the
  // weight. dt is not used.
  virtual void update(float dt);
  virtual void loadFromXML(const TiXmlElement* element);
  // Recomputes the desired points from what the camera follows (nothing here).
  virtual void snap() {}
  // Copies the other camera's current and desired points; null changes nothing.
  virtual void setFromCameraData(const CameraBase* other);

  // Writes the camera into the layer's camera 1 while attached.
  void applyToLayer(GxLayer3D* layer);
  // The layer's single screen shows camera 1 from now on; attaching twice changes nothing.
  void attachToLayer(GxLayer3D* layer);
  // Stops writing into the layer; the layer keeps what it has.
  void detachFromLayer(GxLayer3D* layer);
  bool isAttached() const { return m_bAttached; }

  const TavWString& getId() const { return m_id; }
  void setId(const TavWString& id) { m_id = id; }
  // The state the camera works for (not owned).
  void setOwner(SceneHost* owner) { m_pOwner = owner; }
  SceneHost* getOwner() const { return m_pOwner; }

  void snapToDesired();
  float getFov() const { return m_fFov; }
  void setFov(float degrees) { m_fFov = degrees; }
  float getAspect() const { return m_fAspect; }
  float getNear() const { return m_fNear; }
  float getFar() const { return m_fFar; }
  float getWeight() const { return m_fWeight; }
  void setWeight(float weight) { m_fWeight = weight; }

  const TavVector3D& getCurrentPosition() const { return m_vCurrentPosition; }
  const TavVector3D& getCurrentTarget() const { return m_vCurrentTarget; }
  const TavVector3D& getPosition() const { return m_vPosition; }
  const TavVector3D& getTarget() const { return m_vTarget; }
  void setPosition(const TavVector3D& position) { m_vPosition = position; }
  void setTarget(const TavVector3D& target) { m_vTarget = target; }

protected:
  bool m_bAttached;
  TavWString m_id;
  SceneHost* m_pOwner;
  float m_fFov;      // degrees
  float m_fAspect;   // 0: the layer's width / height
  float m_fNear;
  float m_fFar;
  TavVector3D m_vPosition;         // desired eye
  TavVector3D m_vTarget;           // desired target
  float m_fWeight;                 // share of the remaining distance covered per update
  TavVector3D m_vCurrentPosition;  // eye given to the layer
  TavVector3D m_vCurrentTarget;    // target given to the layer
  bool m_bFirstUpdate;
};

// Reads a float attribute into value when it is present and not empty; whether it did.
bool readFloatAttribute(const TiXmlElement* element, const char* name, float& value);
