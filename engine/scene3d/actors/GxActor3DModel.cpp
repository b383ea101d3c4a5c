/*
 * Runs a model actor's named animations, the switches between them and the recording of their
 * frames. The animation map owns the animations, and the current and pending positions are nodes
 * in it, with end() meaning none; the selected blend is likewise a node of the blend list.
 * setAnimation moves these positions, update advances the current animation, and the recording
 * methods save and restore frames by map order. init must run before an actor is made.
 */
#include "engine/scene3d/actors/GxActor3DModel.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/object/Assert.h"
#include "engine/scene3d/geom/Gx3DResource.h"
#include "engine/scene3d/layers/GxLayer3D.h"

namespace {
// What getCurrentAnimName answers without a current animation; made by init.
TavWString* g_pEmptyName = nullptr;
}  // namespace

// A repeated call keeps the existing name, so references already handed out stay valid.
void GxActor3DModel::init() {
  if (!g_pEmptyName) g_pEmptyName = new TavWString();
}

// The pointer is cleared so that init can make a new name later. References to the old one, from
// getCurrentAnimName, end here.
void GxActor3DModel::shutdown() {
  delete g_pEmptyName;
  g_pEmptyName = nullptr;
}

bool GxActor3DModel::isInitialised() { return g_pEmptyName != nullptr; }

// The initialisers call end() on the map and the blend list, so both must be declared before the
// three positions in the class: members are initialised in declaration order.
GxActor3DModel::GxActor3DModel(int32_t maxChildren)
    : m_pModelData(new GxModelData()),
      m_iMaxChildren(maxChildren),
      m_pCurrentAnim(m_animations.end()),
      m_pPendingAnim(m_animations.end()),
      m_pSelectedBlend(m_blends.end()),
      m_fDefaultBlendTime(0.0f),
      m_pRecordFrames(nullptr) {
  TAV_ASSERT_MSG(g_pEmptyName, "GxActor3DModel used without initialization");
}

GxActor3DModel::~GxActor3DModel() {
  cleanThis();
  delete m_pModelData;
}

// Deletes the animations before clear drops the nodes that lead to them, then resets the
// positions, which would otherwise point at freed nodes. The layer link is not touched.
void GxActor3DModel::cleanThis() {
  TAV_ASSERT_MSG(m_pModelData, "GxActor3DModel::cleanThis() : m_pModelData is NULL");
  for (AnimMap::Node* n = m_animations.begin(); n != m_animations.end(); n = m_animations.next(n)) delete n->value;
  m_animations.clear();
  m_pCurrentAnim = m_animations.end();
  m_pPendingAnim = m_animations.end();
  m_blends.deleteAll();
  m_pSelectedBlend = m_blends.end();
  deleteRecords();
}

// The records' frame arrays look into the shared block, so the records go before it.
void GxActor3DModel::deleteRecords() {
  for (uint32_t i = 0; i < m_records.size(); ++i) delete m_records[i];
  m_records.clear();
  delete[] m_pRecordFrames;
  m_pRecordFrames = nullptr;
}

// Starts the actor afresh: existing animations, blends and recordings are lost, so they have to be
// added after this call. A null resource is refused before anything is dropped.
bool GxActor3DModel::setModel(Gx3DResource* resource, const TavWString& modelName, bool complex) {
  (void)complex;
  if (!resource) {
    TAV_ASSERT_MSG(false, "GxActor3DModel::setModel(): NULL Gx3DResource passed");
    return false;
  }
  GxLayer3D* layer = getLayer();
  cleanThis();
  // The platform model is not drawn here: it is only looked up.
  if (!modelName.isEmptyString()) (void)resource->getModelData();
  if (layer) layer->addActor(this);
  return true;
}

void GxActor3DModel::setAnimated(bool animated) {
  (void)animated;
  setAnimateFlag(true);
}

// Advances the current animation alone; a pending one stays at its frame until it becomes current.
void GxActor3DModel::update(float dt) {
  GxActor3D::update(dt);
  if (getAnimateFlag() && m_pCurrentAnim != m_animations.end()) m_pCurrentAnim->value->update(dt);
}

GxAnim* GxActor3DModel::getAnimation(const TavWString& name) const {
  AnimMap::Node* n = m_animations.find(name);
  return n != m_animations.end() ? n->value : nullptr;
}

// Null means the name is taken or the insertion failed, and the existing animation is unchanged.
// The map owns the result. The first animation added becomes current without a call to
// setAnimation.
GxAnim3DModel* GxActor3DModel::addAnimation(const TavWString& name, const TavWString& resourceName, int32_t type,
                                            int32_t unused) {
  (void)resourceName;
  (void)unused;
  if (m_animations.find(name) != m_animations.end()) return nullptr;
  GxAnim3DModel* anim = new GxAnim3DModel();
  anim->setType(type);
  AnimMap::Node* n = m_animations.insert(anim, name);
  if (n == m_animations.end() || !n) {
    delete anim;
    return nullptr;
  }
  if (m_pCurrentAnim == m_animations.end()) m_pCurrentAnim = n;
  return anim;
}

// Character animations may wait for a blend. Take "walk" as current with kBlendFrom and "run"
// requested with kBlendTo: a listed walk-to-run blend is selected and "run" stays pending. Without
// that blend "run" becomes current at once with kDefaultBlendTime, and if either flag is missing,
// with a blend time of 0.
void GxActor3DModel::setAnimation(const TavWString& name) {
  AnimMap::Node* const end = m_animations.end();
  AnimMap::Node* found = m_animations.find(name);
  // Animations other than character animations switch at once and keep their frame.
  if (found != end && found->value->getType() != GxAnim3DModel::kTypeCharacter) {
    m_pCurrentAnim = found;
    m_pPendingAnim = end;
    return;
  }
  // An unknown name gives end() here, so the switch is skipped and the current animation is just
  // rewound.
  m_pPendingAnim = found;
  if (m_pPendingAnim != end && m_pPendingAnim != m_pCurrentAnim) {
    m_pSelectedBlend = m_blends.end();
    const bool blendTo = (m_pPendingAnim->value->getBlendMode() & GxAnim::kBlendTo) != 0;
    if (m_pCurrentAnim != end && blendTo && (m_pCurrentAnim->value->getBlendMode() & GxAnim::kBlendFrom) != 0) {
      for (BlendList::Node* b = m_blends.begin(); b != m_blends.end(); b = m_blends.next(b)) {
        if (b->value->from == m_pCurrentAnim->key && b->value->to == m_pPendingAnim->key) {
          // The blend plays the transition: the switch waits for it.
          m_pSelectedBlend = b;
          return;
        }
      }
      m_fDefaultBlendTime = kDefaultBlendTime;
    } else {
      m_fDefaultBlendTime = 0.0f;
    }
    m_pCurrentAnim = m_pPendingAnim;
  }
  // Also reached when the current animation is requested again, which restarts it.
  if (m_pCurrentAnim != end) m_pCurrentAnim->value->rewind();
  m_pPendingAnim = end;
  m_pSelectedBlend = m_blends.end();
}

GxAnim* GxActor3DModel::getCurrentAnim() const {
  return m_pCurrentAnim != m_animations.end() ? m_pCurrentAnim->value : nullptr;
}

const TavWString& GxActor3DModel::getCurrentAnimName() const {
  if (m_pCurrentAnim != m_animations.end()) return m_pCurrentAnim->key;
  // Without init (which the constructor reports) the map's end position holds an empty key too.
  return g_pEmptyName ? *g_pEmptyName : m_animations.end()->key;
}

GxAnim3DModel* GxActor3DModel::getPendingAnim() const {
  return m_pPendingAnim != m_animations.end() ? m_pPendingAnim->value : nullptr;
}

const TavWString* GxActor3DModel::getPendingAnimName() const {
  return m_pPendingAnim != m_animations.end() ? &m_pPendingAnim->key : nullptr;
}

// A waiting switch counts as unfinished, even if the current animation has ended. An actor without
// animations counts as done.
bool GxActor3DModel::isAnimationDone() const {
  if (m_pPendingAnim != m_animations.end()) return false;
  if (m_pCurrentAnim == m_animations.end()) return true;
  return m_pCurrentAnim->value->isFinished();
}

// Takes ownership: cleanThis deletes the blend with the list.
void GxActor3DModel::addAnimBlend(GxAnimBlend* blend) {
  if (blend) m_blends.pushBack(blend);
}

const GxAnimBlend* GxActor3DModel::getSelectedBlend() const {
  return m_pSelectedBlend != m_blends.end() ? m_pSelectedBlend->value : nullptr;
}

// Keeps the existing records when the capacity and the animation count still fit. Otherwise they
// are rebuilt, and the frames recorded so far are lost.
void GxActor3DModel::prepareRecording(uint32_t capacity) {
  if (!isPlayback()) return;
  const uint32_t animCount = m_animations.count();
  if (m_records.size() == capacity &&
      (capacity == 0 || (m_records[0]->frames.size() == animCount && m_records[0]->bytes.size() == 0))) {
    return;
  }
  deleteRecords();
  // Multiplied in 64 bits, so the product of two 32-bit counts cannot wrap before it is tested.
  // 300 slots of 4 animations need 1200 floats.
  const uint64_t values = static_cast<uint64_t>(capacity) * animCount;
  if (values > SIZE_MAX / sizeof(float) || values > UINT32_MAX) {
    TAV_ASSERT_MSG(false, "GxActor3DModel: too many recorded animation frames");
    return;
  }
  if (values > 0) {
    m_pRecordFrames = new (std::nothrow) float[static_cast<size_t>(values)]();
    if (!m_pRecordFrames) {
      TAV_ASSERT_MSG(false, "GxActor3DModel: cannot allocate the recorded animation frames");
      return;
    }
  }
  if (!m_records.setSize(capacity)) {
    deleteRecords();
    return;
  }
  for (uint32_t i = 0; i < capacity; ++i) {
    RecordActor3DModel* record = new RecordActor3DModel();
    // One block serves every slot: with 4 animations, slot 2 uses floats 8 to 11. Without
    // animations there is no block and the frame array is empty.
    float* frames = m_pRecordFrames ? m_pRecordFrames + static_cast<size_t>(i) * animCount : nullptr;
    record->frames.setExternalBuffer(frames, animCount, animCount);
    m_records[i] = record;
  }
}

// Null when playback is off or the slot is out of range, including after a failed
// prepareRecording, which leaves no records. Callers then do nothing.
RecordActor3DModel* GxActor3DModel::recordFor(int32_t slot) const {
  if (!isPlayback() || slot < 0 || static_cast<uint32_t>(slot) >= m_records.size()) return nullptr;
  return m_records[static_cast<uint32_t>(slot)];
}

void GxActor3DModel::recordFrame(int32_t slot) {
  RecordActor3DModel* record = recordFor(slot);
  if (!record) return;
  getMatrix(record->matrix);
  record->visible = isVisible();
  TAV_ASSERT_MSG(record->frames.size() == m_animations.count(), "Inconsitent number of animations");
  // Frame k belongs to the k-th animation in map order, not to a name, so the animations must stay
  // the same between recording and replay. The bound on k keeps a changed count from overrunning
  // the array.
  uint32_t k = 0;
  for (AnimMap::Node* n = m_animations.begin(); n != m_animations.end() && k < record->frames.size();
       n = m_animations.next(n), ++k) {
    record->frames[k] = n->value->getFrame();
  }
}

void GxActor3DModel::applyRecordedFrame(int32_t slot) {
  RecordActor3DModel* record = recordFor(slot);
  if (!record) return;
  // A mask of kReplayMatrix | kReplayAnimFrames, which is 5, restores the matrix and the frames
  // but leaves the visibility as it is.
  const int32_t mask = getReplayMask();
  if (mask & kReplayMatrix) setMatrix(record->matrix);
  if (mask & kReplayVisibility) setVisible(record->visible);
  TAV_ASSERT_MSG(record->frames.size() == m_animations.count(), "Inconsitent number of animations");
  if (!(mask & kReplayAnimFrames)) return;
  uint32_t k = 0;
  for (AnimMap::Node* n = m_animations.begin(); n != m_animations.end() && k < record->frames.size();
       n = m_animations.next(n), ++k) {
    n->value->setFrame(record->frames[k]);
  }
}
