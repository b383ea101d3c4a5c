#pragma once
#include <cstdint>

#include "engine/graphics/anim/GxAnim.h"

// The platform's side of one model animation: nothing on this platform, where models draw
// nothing.
struct GxModelAnimData {};

// A named animation of a model actor (GxActor3DModel). It keeps the playback state of GxAnim
// (range, repeat, rate, pause, blend mode) and a kind; on this platform it has no frames of its
// own: getFrameCount and getFrame answer 0 and applyFrame shows nothing.
//
// Kinds, as the actor XML names them: 0 "character", 1 "visibility", 2 "materialColor",
// 3 "texturePattern", 4 "textureSRT", 5 "shape", 6 "texturePalette". A switch to an animation
// that is not a character animation happens at once (GxActor3DModel::setAnimation).
class GxAnim3DModel : public GxAnim {
public:
  enum Type : int32_t {
    kTypeUnset = -1,
    kTypeCharacter = 0,
    kTypeVisibility = 1,
    kTypeMaterialColor = 2,
    kTypeTexturePattern = 3,
    kTypeTextureSRT = 4,
    kTypeShape = 5,
    kTypeTexturePalette = 6,
  };

  GxAnim3DModel();
  ~GxAnim3DModel() override;
  GxAnim3DModel(const GxAnim3DModel&) = delete;
  GxAnim3DModel& operator=(const GxAnim3DModel&) = delete;

  // Resets the platform animation (nothing here), then GxAnim::reset.
  void reset() override;
  float getFrameCount() const override { return 0.0f; }
  void applyFrame(float frame) override { (void)frame; }
  float getFrame() const override { return 0.0f; }

  void setType(int32_t type) { m_iType = type; }
  int32_t getType() const { return m_iType; }
  GxModelAnimData* getAnimData() const { return m_pAnimData; }

private:
  GxModelAnimData* m_pAnimData;  // owned
  int32_t m_iType;               // Type
};
