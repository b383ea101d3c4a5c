#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/scene3d/actors/GxActor3D.h"
#include "engine/scene3d/anim/GxAnim3DModel.h"
#include "engine/scene3d/anim/GxAnimBlend.h"

class Gx3DResource;

// The platform's model object of a model actor: nothing on this platform, where models keep no
// geometry.
struct GxModelData {};

// What a model actor records of one frame.
struct RecordActor3DModel {
  TavMatrix3D matrix;            // getMatrix; identity when made
  bool visible;                  // the visible flag
  TavArray<float> frames;        // one frame value per animation, in name order (a run of the actor's float store)
  TavArray<unsigned char> bytes;  // no values on this platform

  RecordActor3DModel() : visible(true) {}
};

// A 3D actor that shows a model of a 3D resource: named animations (GxAnim3DModel) and the blends
// between them, switched by name and stepped every frame while the animate flag is set, and, when
// the playback flag is set, a record of the matrix, the visibility and every animation's frame per
// recorder slot. On this platform the actor keeps no geometry: render draws nothing, getMatrix
// answers the identity and setMatrix is ignored (GxActor3D's answers).
//
// Switching (setAnimation): an animation that is not a character animation becomes current at
// once and keeps its frame. Otherwise a switch between two animations that both allow blending
// (the current one "from", the new one "to", GxAnim blend-mode bits) looks for a blend between
// them: when one exists, the blend is selected and the switch stays pending (the current
// animation plays on; nothing on this platform plays the blend, so the switch stays pending until
// the next setAnimation); when none exists, the new animation becomes current with a default
// blend time of 0.3 s. Without blending the default blend time is 0. The current animation is
// rewound by every switch that completes, and by a name that is not known.
//
// GxActor3DModel::init must run before the first model actor is made (the 3D module's start-up)
// and shutdown after the last one is gone.
class GxActor3DModel : public GxActor3D {
public:
  using AnimMap = TavMap<GxAnim3DModel*, TavWString>;
  using BlendList = TavList<GxAnimBlend*>;

  static constexpr float kDefaultBlendTime = 0.3f;

  // The shared empty name of getCurrentAnimName.
  static void init();
  static void shutdown();
  static bool isInitialised();

  explicit GxActor3DModel(int32_t maxChildren = 0);
  // cleanThis, then the model data goes.
  ~GxActor3DModel() override;

  // cleanThis (the actor stays in its layer).
  void reset() override { cleanThis(); }
  // The animate flag set: one step of the current animation.
  void update(float dt) override;
  void* getModelData() const override { return m_pModelData; }
  GxAnim* getAnimation(const TavWString& name) const override;
  void prepareRecording(uint32_t capacity) override;
  void recordFrame(int32_t slot) override;
  void applyRecordedFrame(int32_t slot) override;

  // Animate flag := true, whatever the argument (a scene holder hands every model it takes its
  // own flag).
  void setAnimated(bool animated);

  // Drops the animations, blends and records; the model data stays.
  void cleanThis();
  // Takes the model of that name from the resource (nothing is drawn on this platform): the
  // actor is cleaned, then put back into the layer it was linked to; true. A null resource
  // fails an assertion. The complex flag is not used.
  bool setModel(Gx3DResource* resource, const TavWString& modelName, bool complex);

  // A new animation of that kind under the name, the current one when there is none yet; null
  // when the name is taken. The resource name and the last argument are not used here.
  GxAnim3DModel* addAnimation(const TavWString& name, const TavWString& resourceName, int32_t type, int32_t unused = 0);
  // Switches to the named animation (see above).
  void setAnimation(const TavWString& name);
  GxAnim* getCurrentAnim() const;
  // The current animation's name, or the shared empty name.
  const TavWString& getCurrentAnimName() const;
  // The animation a pending switch goes to, or null.
  GxAnim3DModel* getPendingAnim() const;
  const TavWString* getPendingAnimName() const;
  // False while a switch is pending; else true without a current animation, else whether the
  // current one has finished.
  bool isAnimationDone() const;
  // Takes ownership of the blend.
  void addAnimBlend(GxAnimBlend* blend);
  // The blend chosen for the pending switch, or null.
  const GxAnimBlend* getSelectedBlend() const;
  float getDefaultBlendTime() const { return m_fDefaultBlendTime; }
  // Nothing on this platform.
  void setAttachJoint(int32_t joint) { (void)joint; }

  int32_t getMaxChildren() const { return m_iMaxChildren; }
  const AnimMap& getAnimations() const { return m_animations; }
  uint32_t getRecordCount() const { return m_records.size(); }
  const RecordActor3DModel* getRecord(uint32_t slot) const { return slot < m_records.size() ? m_records[slot] : nullptr; }

private:
  void deleteRecords();
  // The record of the slot when the actor takes part in replays and has it, else null.
  RecordActor3DModel* recordFor(int32_t slot) const;

  GxModelData* m_pModelData;  // owned
  int32_t m_iMaxChildren;
  AnimMap m_animations;              // owned
  AnimMap::Node* m_pCurrentAnim;     // end when none
  AnimMap::Node* m_pPendingAnim;     // end when no switch is pending
  BlendList m_blends;                // owned
  BlendList::Node* m_pSelectedBlend;  // end when none
  float m_fDefaultBlendTime;
  TavArray<RecordActor3DModel*> m_records;  // one per recorder slot, owned
  float* m_pRecordFrames;                   // the records' frame values, owned
};
