#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/CircularArray.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Colour.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/camera/GxCamera3D.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "engine/graphics/core/GxLayer.h"
#include "engine/scene3d/lights/GxLight.h"

class GxActor3D;
class GxAnim;
class GxAnim3DLayer;
class GxTexture;

// The layer's platform record: nothing on this platform.
struct GxLayer3DData {};

// The layer that draws a 3D scene: a list of 3D actors (not owned) seen through one of two
// cameras per screen and lit by the layer's lights; it also keeps the scene's clock and records
// its actors frame by frame to replay them at another speed.
//
// A frame. update (dt seconds) adds dt to the layer time, then by playback mode: live (2) and
// recording (1) update every actor in list order, visible or not, and recording then records
// the frame; replaying (0) moves the replay time by dt x the replay speed and applies the frame
// it falls on; replay paused (3) applies that frame again. Scene animations are stepped with the
// unscaled dt in every mode. render draws each screen in turn: a screen whose camera index c is 0
// or 1 applies camera data c (viewport, projection, view) and makes its camera matrix the
// GraphicsManager's; every screen then takes the inverse of the GraphicsManager's camera matrix
// as the view matrix (a screen with another index keeps the last camera's) and draws every actor
// (visible or not: an actor's render decides) with depth test, smooth shading, back faces culled
// (clockwise faces are front faces), and the layer's lights set up at the actor's position.
//
// Recording. The frame-time ring holds the layer time of each recorded frame (initRecorder sizes
// it and prepares the actors listed then; the oldest frame is overwritten when it is full). A
// replay time between two recorded frames applies the later one of the pair, so the oldest
// frame is never applied on its own; setReplayTime clamps to the recorded range.
//
// Shadows, depth of field, fog and scene animations are kept but not drawn on this platform.
class GxLayer3D : public GxLayer {
public:
  enum PlaybackMode : int8_t { kReplaying = 0, kRecording = 1, kLive = 2, kReplayPaused = 3 };
  static constexpr uint16_t kCameraCount = 2;
  static constexpr uint8_t kFogTypeCount = 6;

  using ActorList = TavList<GxActor3D*>;
  using SceneAnimMap = TavMap<GxAnim3DLayer*, TavWString>;

  GxLayer3D(bool shadows, bool depthOfField);
  // clearScene.
  ~GxLayer3D() override;

  int32_t getType() const override { return kType3D; }
  // clearScene, then the layer reset.
  void reset() override;
  void update(float dt) override;
  void render() override;

  // Actors. addActor appends the actor and links it to this layer; true, and nothing changes,
  // when it is listed already. A null actor fails an assertion (false); so does an actor linked
  // to another layer (it is listed here after the report).
  bool addActor(GxActor3D* actor);
  // The form with a three-word placement record: adds nothing, false (a null actor fails an
  // assertion).
  bool addActor(GxActor3D* actor, const uint32_t (&record)[3]);
  // Takes the actor out and clears its link; whether it was listed.
  bool removeActor(GxActor3D* actor);
  const ActorList& getActors() const { return m_actors; }
  // Unlinks and forgets every actor, frees the platform data and deletes the scene animations.
  void clearScene();

  // Cameras: handles on camera data 0 and 1; an index of 2 or more gives a handle on no data.
  GxCamera3D getCamera(uint32_t index);
  uint16_t getCameraCount() const { return kCameraCount; }
  // The camera of the screen's camera index (a screen index beyond the last is the last).
  GxCamera3D getScreenCamera(uint32_t screen);
  void setScreenCamera(uint32_t screen, uint16_t camera);
  // Nothing on this platform (a scene camera, named by its id, attaching).
  void setCamera(const TavWString& cameraId, uint32_t index) {
    (void)cameraId;
    (void)index;
  }

  // Fog (stored; not drawn here). start < end and a type below 6 are asserted.
  void setFog(float start, float end, uint8_t type, float density);
  void setFogColour(const TavColour& colour) { m_fogColour = colour; }
  const TavColour& getFogColour() const { return m_fogColour; }
  float getFogStart() const { return m_fFogStart; }
  float getFogEnd() const { return m_fFogEnd; }
  float getFogDensity() const { return m_fFogDensity; }
  uint8_t getFogType() const { return m_uFogType; }
  void setByteValue(uint8_t value) { m_uByteValue = value; }
  uint16_t getShortValue() const { return m_uShortValue; }

  bool hasShadows() const { return m_bShadows; }
  bool hasDepthOfField() const { return m_bDepthOfField; }
  GxLayer3DData* getPlatformData() const { return m_pData; }

  // The scene clock: the sum of every dt given to update.
  float getTime() const { return m_fTime; }

  // Scene animations: none are made on this platform (null).
  GxAnim* addSceneAnim(const TavWString& id, GxAnim3DLayer* layerAnim, const TavWString& resourceName);
  const SceneAnimMap& getSceneAnims() const { return m_sceneAnims; }

  // Lights. The layer keeps them by value; every actor is drawn under all of them.
  uint32_t addLight(const GxLight& light);
  void clearLights() { m_lights.resize(0); }
  uint32_t getLightCount() const { return m_lights.size(); }
  GxLight& getLightAt(uint32_t index) { return m_lights[index]; }
  const TavArray<GxLight>& getLights() const { return m_lights; }
  // A default light (white ambient), whatever the index; and an empty light set.
  GxLight getLight(uint32_t index) const {
    (void)index;
    return GxLight();
  }
  GxLightSet getLightSet() const { return GxLightSet(); }

  // Textures the scene uses (not owned).
  void addTexture(GxTexture* texture);
  bool removeTexture(GxTexture* texture);
  const TavList<GxTexture*>& getTextures() const { return m_textures; }

  // Recording and replay.
  // Live; the ring emptied and sized to capacity frames, overwriting the oldest when full; the
  // actors listed now prepare their records.
  void initRecorder(uint32_t capacity);
  uint32_t getRecorderCapacity() const { return static_cast<uint32_t>(m_frameTimes.capacity()); }
  // Frames held (0 before initRecorder).
  uint32_t getRecordedFrameCount() const { return static_cast<uint32_t>(m_frameTimes.count()); }
  int8_t getPlaybackMode() const { return m_iPlaybackMode; }
  // Live, with no frames (the capacity stays).
  void clearRecording();
  // From any other mode: clearRecording, then recording; while recording: nothing.
  void startRecording();
  void startReplay() { m_iPlaybackMode = kReplaying; }
  void pauseReplay() { m_iPlaybackMode = kReplayPaused; }
  void stopReplay() { m_iPlaybackMode = kLive; }
  // The time clamped to the recorded range (-1 with nothing recorded).
  void setReplayTime(float time);
  float getReplayTime() const { return m_fReplayTime; }
  void rewindReplay() { setReplayTime(0.0f); }
  void skipReplayToEnd();
  void setReplaySpeed(float speed) { m_fReplaySpeed = speed; }
  float getReplaySpeed() const { return m_fReplaySpeed; }
  // The layer times of the oldest and the newest recorded frame; both -1 with none.
  void getRecordedTimeRange(float& first, float& last) const;

  // Logs every frame time in update while set.
  void setTimeLog(bool on) { m_bTimeLog = on; }

private:
  void init();
  void recordFrame();
  void applyReplayFrame();
  void renderActors();

  bool m_bTimeLog;
  TavArray<GxLight> m_lights;
  // Pointers to the lights, refilled for each actor drawn; its storage is kept from frame to
  // frame, so drawing allocates nothing once it has grown to the light count.
  TavArray<GxLight*> m_lightPointers;
  float m_fTime;
  float m_fReplayTime;
  float m_fReplaySpeed;
  int8_t m_iPlaybackMode;  // PlaybackMode
  TavCircularArray<float> m_frameTimes;
  GxCamera3D m_cameras[kCameraCount];
  GxCamera3DData m_cameraData[kCameraCount];
  GxLayer3DData* m_pData;  // owned
  ActorList m_actors;      // not owned
  SceneAnimMap m_sceneAnims;             // owned
  SceneAnimMap::Node* m_pCurrentSceneAnim;  // end when none
  bool m_bShadows;
  bool m_bDepthOfField;
  TavColour m_fogColour;
  uint8_t m_uByteValue;
  uint16_t m_uShortValue;
  float m_fFogStart;
  float m_fFogEnd;
  float m_fFogDensity;
  uint8_t m_uFogType;
  TavList<GxTexture*> m_textures;  // not owned
};
