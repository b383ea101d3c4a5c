/*
 * Runs a 3D scene: it steps the actors, records or replays them, and draws them once per screen.
 * Each update advances the layer time, and the playback mode then decides whether actors run their
 * own update or are given a recorded frame. Recording and replay share slot numbers from the
 * frame-time ring: the layer keeps the time of a slot and each actor keeps its own state under the
 * same number. Actors are linked both ways, by the list here and by the layer pointer they hold,
 * so adding, removing and clearing change both sides.
 */
#include "engine/scene3d/layers/GxLayer3D.h"

#include <GL/glew.h>

#include <cfloat>
#include <new>

#include "engine/core/object/Assert.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/scene3d/actors/GxActor3D.h"
#include "engine/scene3d/anim/GxAnim3DLayer.h"

// m_pCurrentSceneAnim starts from m_sceneAnims.end(), so the map must stay declared before it in
// the class: members are built in declaration order.
GxLayer3D::GxLayer3D(bool shadows, bool depthOfField)
    : m_bTimeLog(false),
      m_fTime(0.0f),
      m_fReplayTime(0.0f),
      m_fReplaySpeed(1.0f),
      m_iPlaybackMode(kLive),
      m_pData(nullptr),
      m_pCurrentSceneAnim(m_sceneAnims.end()),
      m_bShadows(shadows),
      m_bDepthOfField(depthOfField),
      m_fogColour(0, 0, 0, 238),
      m_uByteValue(0),
      m_uShortValue(31),
      m_fFogStart(0.1f),
      m_fFogEnd(100.0f),
      m_fFogDensity(1.0f),
      m_uFogType(1) {
  init();
}

// Actors are not owned and can outlive the layer, so their links are cleared here; otherwise they
// would point at a destroyed layer.
GxLayer3D::~GxLayer3D() { clearScene(); }

void GxLayer3D::init() {
  m_pData = new (std::nothrow) GxLayer3DData();
  if (!m_pData) TAV_ASSERT_MSG(false, "Unable to allocate GxLayer3DData");
  // The shadow and depth-of-field set-ups have nothing to prepare on this platform.
  for (uint16_t i = 0; i < kCameraCount; ++i) m_cameras[i].setData(&m_cameraData[i]);
}

void GxLayer3D::reset() {
  clearScene();
  GxLayer::reset();
}

void GxLayer3D::clearScene() {
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) {
    if (n->value) n->value->setLayer(nullptr);
  }
  m_actors.clear();
  delete m_pData;
  // Nulling the pointer lets clearScene run twice, as it does when reset is followed by the
  // destructor.
  m_pData = nullptr;
  for (SceneAnimMap::Node* n = m_sceneAnims.begin(); n != m_sceneAnims.end(); n = m_sceneAnims.next(n)) delete n->value;
  m_sceneAnims.clear();
  // The old position belonged to the emptied map, so it goes back to end.
  m_pCurrentSceneAnim = m_sceneAnims.end();
}

bool GxLayer3D::addActor(GxActor3D* actor) {
  if (!actor) {
    TAV_ASSERT_MSG(false, "GxLayer3D::addActor: pActor == NULL passed as parameter");
    return false;
  }
  // Keeps an actor from being listed twice, which would update and draw it twice a frame.
  if (m_actors.find(actor) != m_actors.end()) return true;
  m_actors.pushBack(actor);
  if (actor->getLayer() && actor->getLayer() != this) {
    TAV_ASSERT_MSG(false, "The actor already belongs to another layer");
  }
  actor->setLayer(this);
  return true;
}

bool GxLayer3D::addActor(GxActor3D* actor, const uint32_t (&record)[3]) {
  (void)record;
  if (!actor) TAV_ASSERT_MSG(false, "GxLayer3D::addActor: pActor == NULL passed as parameter");
  return false;
}

bool GxLayer3D::removeActor(GxActor3D* actor) {
  // The link is cleared only when the actor was listed here, so a call for another layer's actor
  // leaves that link intact.
  if (!m_actors.remove(actor)) return false;
  if (actor) actor->setLayer(nullptr);
  return true;
}

GxCamera3D GxLayer3D::getCamera(uint32_t index) {
  return GxCamera3D(index < kCameraCount ? &m_cameraData[index] : nullptr);
}

GxCamera3D GxLayer3D::getScreenCamera(uint32_t screen) {
  const uint32_t count = getScreenCount();
  // Without this exit, count - 1 would wrap round to 4294967295. With two screens, a request for
  // screen 5 becomes screen 1.
  if (count == 0) return GxCamera3D();
  if (screen >= count) screen = count - 1;
  return getCamera(getScreen(screen).getCameraIndex());
}

void GxLayer3D::setScreenCamera(uint32_t screen, uint16_t camera) {
  const uint32_t count = getScreenCount();
  if (count == 0) return;
  if (screen >= count) screen = count - 1;
  // The camera index is stored unchecked; render and getCamera each test it against kCameraCount
  // before indexing.
  getScreen(screen).setCameraIndex(camera);
}

void GxLayer3D::setFog(float start, float end, uint8_t type, float density) {
  // The negated test also reports equal values and NaN, which start >= end would miss for NaN.
  if (!(start < end)) TAV_ASSERT_MSG(false, "setDOF  Far should be greater that Near");
  if (type >= kFogTypeCount) TAV_ASSERT_MSG(false, "Invalid Fog Type");
  m_fFogStart = start;
  m_fFogEnd = end;
  m_uFogType = type;
  m_fFogDensity = density;
}

GxAnim* GxLayer3D::addSceneAnim(const TavWString& id, GxAnim3DLayer* layerAnim, const TavWString& resourceName) {
  (void)id;
  (void)layerAnim;
  (void)resourceName;
  return nullptr;
}

uint32_t GxLayer3D::addLight(const GxLight& light) { return m_lights.add(light); }

void GxLayer3D::addTexture(GxTexture* texture) {
  if (m_textures.find(texture) == m_textures.end()) m_textures.pushBack(texture);
}

bool GxLayer3D::removeTexture(GxTexture* texture) { return m_textures.remove(texture); }

void GxLayer3D::update(float dt) {
  if (m_bTimeLog) TAV_LOG_AT("~~~~~~~~~~~~~~~~~~~~    deltaTime = %4.2f ~~~~~~~~~~~~~~~~~~~~", static_cast<double>(dt));
  m_fTime += dt;
  switch (m_iPlaybackMode) {
    case kReplaying:
      // With dt 0.02 and speed 0.5 the replay moves 0.01 s; a negative speed plays backwards until
      // the clamp holds it at the oldest frame.
      setReplayTime(m_fReplayTime + dt * m_fReplaySpeed);
      applyReplayFrame();
      break;
    case kReplayPaused:
      applyReplayFrame();
      break;
    default:
      // The neighbour is taken first: an actor's update may take itself out of the list.
      for (ActorList::Node* n = m_actors.begin(); n != m_actors.end();) {
        ActorList::Node* following = m_actors.next(n);
        if (n->value) n->value->update(dt);
        n = following;
      }
      // Recording comes after the actor loop, so the frame holds the state after this step, beside
      // a layer time that already includes dt.
      if (m_iPlaybackMode == kRecording) recordFrame();
      break;
  }
  for (SceneAnimMap::Node* n = m_sceneAnims.begin(); n != m_sceneAnims.end(); n = m_sceneAnims.next(n)) {
    if (n->value) n->value->update(dt);
  }
}

void GxLayer3D::initRecorder(uint32_t capacity) {
  m_iPlaybackMode = kLive;
  m_frameTimes.setCapacity(capacity);
  m_frameTimes.setOverwrite(true);
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) {
    // Actors get the same capacity as the ring, so every slot it hands out has a place in their
    // records.
    if (n->value) n->value->prepareRecording(capacity);
  }
}

void GxLayer3D::clearRecording() {
  m_iPlaybackMode = kLive;
  m_frameTimes.reset();
}

void GxLayer3D::startRecording() {
  if (m_iPlaybackMode == kRecording) return;
  clearRecording();
  // Set last, because clearRecording puts the mode back to live.
  m_iPlaybackMode = kRecording;
}

void GxLayer3D::recordFrame() {
  const int32_t slot = m_frameTimes.push();
  // A negative slot means the ring gave no place, so neither the time nor any actor state is
  // stored.
  if (slot < 0) return;
  m_frameTimes[slot] = m_fTime;
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) {
    if (n->value) n->value->recordFrame(slot);
  }
}

// Walks neighbouring frame times from the oldest. With times 1.0, 1.5 and 2.0, a replay time of
// 1.6 applies the 2.0 frame, while exactly 1.5 matches the first pair and applies the 1.5 frame. A
// single recorded frame forms no pair, so nothing is applied.
void GxLayer3D::applyReplayFrame() {
  int32_t slot = m_frameTimes.first();
  if (slot < 0) return;
  float previous = m_frameTimes[slot];
  for (slot = m_frameTimes.next(slot); slot >= 0; slot = m_frameTimes.next(slot)) {
    const float time = m_frameTimes[slot];
    if (previous <= m_fReplayTime && m_fReplayTime <= time) {
      for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) {
        if (n->value) n->value->applyRecordedFrame(slot);
      }
      return;
    }
    previous = time;
  }
}

void GxLayer3D::getRecordedTimeRange(float& first, float& last) const {
  const int32_t oldest = m_frameTimes.first();
  const int32_t newest = m_frameTimes.last();
  if (oldest < 0 || newest < 0) {
    first = -1.0f;
    last = -1.0f;
    return;
  }
  first = m_frameTimes[oldest];
  last = m_frameTimes[newest];
}

void GxLayer3D::setReplayTime(float time) {
  float first = 0.0f, last = 0.0f;
  getRecordedTimeRange(first, last);
  // For a recorded range of 2.0 to 5.0, 1.0 becomes 2.0, 9.0 becomes 5.0 and 3.0 stays.
  m_fReplayTime = time < first ? first : (time > last ? last : time);
}

void GxLayer3D::skipReplayToEnd() { setReplayTime(FLT_MAX); }

void GxLayer3D::render() {
  // The shadow pass has nothing to draw on this platform.
  GraphicsManager* graphics = GraphicsManager::getInstance();
  for (uint32_t s = 0; s < getScreenCount(); ++s) {
    const uint16_t c = getScreen(s).getCameraIndex();
    // Guards the two-element camera array, since a screen may carry a larger index.
    if (c < kCameraCount) {
      m_cameraData[c].apply(this);
      m_cameraData[c].getCameraMatrix(graphics->getCameraMatrix());
    }
    // A screen without a camera of its own sees through the last camera set.
    graphics->getViewMatrix() = graphics->getCameraMatrix().inverse();
    renderActors();
  }
  // The textures need no per-frame work here.
}

void GxLayer3D::renderActors() {
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end();) {
    // The neighbour is taken first: an actor's render may take itself out of the list.
    ActorList::Node* following = m_actors.next(n);
    GxActor3D* actor = n->value;
    n = following;
    if (!actor) continue;
    // Sizing the list to the light count before emptying it grows it once; refills keep it.
    m_lightPointers.setSize(m_lights.size());
    m_lightPointers.setSize(0);
    for (uint32_t i = 0; i < m_lights.size(); ++i) m_lightPointers.add(&m_lights[i]);
    TavMatrix3D matrix;
    actor->getMatrix(matrix);
    // Elements 12 to 14 hold the translation; an actor that answers the identity is lit as if at
    // the origin.
    setupGLLights(m_lightPointers, TavVector3D(matrix[12], matrix[13], matrix[14]));
    // The push and pop pair keeps one actor's matrix changes from reaching the next.
    glPushMatrix();
    actor->render();
    glPopMatrix();
  }
  GraphicsManager::getInstance()->setClientStates(0);
}
