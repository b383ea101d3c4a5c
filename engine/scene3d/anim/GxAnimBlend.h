#pragma once
#include "engine/core/text/TavWString.h"

// How a model actor goes from one named animation to another: the transition is played by a
// third animation of the same model. The actor loader makes one from each "AnimationBlend"
// element; the model actor owns it.
struct GxAnimBlend {
  TavWString from;            // animation switched from
  TavWString to;              // animation switched to
  TavWString blendAnimation;  // animation that plays the transition
  float startFrame;           // -1 when not given
  float blendDuration;        // -1 when not given

  GxAnimBlend() : startFrame(-1.0f), blendDuration(-1.0f) {}
  GxAnimBlend(const TavWString& fromName, const TavWString& toName, const TavWString& blendName, float start = -1.0f,
              float duration = -1.0f)
      : from(fromName), to(toName), blendAnimation(blendName), startFrame(start), blendDuration(duration) {}
};
