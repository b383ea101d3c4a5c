/*
 * Moves an effect actor in a straight line across the HUD layer and plays a second effect where it
 * arrives. start looks up both actors and sets the path, update advances the flight by elapsed
 * time and handles arrival, and clear drops the actor pointers. A found item is lent to the HUD
 * layer during its flight; m_bTargetAway and m_pTargetHome record the loan, and returnTarget ends
 * it on arrival, on a new start or on clear.
 */
#include "game/framework/HintEffect.h"

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"

namespace {

const TavWString kTraceId(u"hintTrace");
const TavWString kFoundId(u"hintFound");
const TavWString kSmokeId(u"hintSmoke");
const TavWString kSparkId(u"hintSpark");
const TavWString kShowHintObject(u"showHintObject");

// The effect actor of that id in the HUD layer, or null (logged) when the layer lacks it or it
// is no effect.
UIActorEffect* findEffect(UILayer* hudLayer, const TavWString& id) {
  UIActor* actor = hudLayer ? hudLayer->findActor(id) : nullptr;
  // The type is checked before the static_cast, which checks nothing itself. A null HUD layer ends
  // in the same warning as a missing actor.
  if (actor && actor->getUIActorType() == UIActor::kTypeEffect) return static_cast<UIActorEffect*>(actor);
  TavWStringToChar text(id);
  logMessage("WARNING: MainGame: The HUD layer has no effect actor \"%s\" - its part of the flight is not drawn",
             text.c_str());
  return nullptr;
}

// Enabled, hidden, with its resources, ready to be placed.
void prepareEffect(UIActorEffect* effect) {
  // findEffect may have returned null, and the flight runs on without that actor.
  if (!effect) return;
  effect->setEnabled(true);
  effect->hide();
  effect->acquireResources();
}

}  // namespace

HintEffect::HintEffect()
    : effect(nullptr),
      endEffect(nullptr),
      target(nullptr),
      startPoint(-100.0f, -100.0f),
      direction(-100.0f, -100.0f),
      position(0.0f, 0.0f),
      distanceSq(0.0f),
      active(false),
      delay(0.0f),
      sparkTimer(-1.0f),
      kind(kUnset),
      m_end(0.0f, 0.0f),
      m_pTargetHome(nullptr),
      m_bTargetAway(false) {}

// The returned time covers the movement only: 400 pixels give 0.5 s, and a hint's 0.45 s delay
// comes on top. An unknown kind returns before the record is changed, so a flight already running
// continues.
float HintEffect::start(UILayer* hudLayer, UILayer* gameLayer, const TavVector2D& from, const TavVector2D& to,
                        int32_t flightKind, UIActor* flightTarget) {
  if (flightKind != kFoundItem && flightKind != kHint) {
    TAV_ASSERT_MSG(false, "HintEffect::start: unknown flight kind");
    return 0.0f;
  }
  // A found item still flying in this record is finished off first.
  returnTarget();
  // Must follow returnTarget, which works on the previous target.
  target = flightTarget;
  TavVector2D end = to;
  if (flightKind == kFoundItem) {
    end.x += kLabelOffset;
    effect = findEffect(hudLayer, kTraceId);
    endEffect = findEffect(hudLayer, kFoundId);
    // The item flies above the list: its drawing moves into the HUD layer.
    if (target && hudLayer) {
      // The home layer is noted before setLayer changes the item's layer; without a gameLayer, the
      // item's current layer serves.
      m_pTargetHome = gameLayer ? gameLayer : target->getLayer();
      target->removeFromLayer();
      target->setLayer(hudLayer);
      m_bTargetAway = true;
    }
    sparkTimer = -1.0f;
    delay = 0.0f;
  } else {
    effect = findEffect(hudLayer, kSmokeId);
    endEffect = findEffect(hudLayer, kSparkId);
    sparkTimer = kHintSparkTime;
    delay = kHintDelay;
  }
  startPoint = from;
  position = from;
  m_end = end;
  const TavVector2D path = end - from;
  distanceSq = path.lengthSquared();
  // A zero-length path has no direction to normalise, so it gets a zero vector.
  direction = distanceSq > 0.0f ? path.normalised() : TavVector2D(0.0f, 0.0f);
  if (effect) {
    effect->setUIPosition(startPoint);
    effect->restart();
  }
  prepareEffect(effect);
  prepareEffect(endEffect);
  active = true;
  kind = flightKind;
  return std::sqrt(distanceSq) / kSpeed;
}

void HintEffect::update(float dt, UIManager* manager) {
  // The update that uses up the delay also returns, and its surplus time is not carried over. With
  // dt 0.1, a delay of 0.45 takes five updates and the smoke first moves in the sixth.
  if (delay > 0.0f) {
    delay -= dt;
    return;
  }
  if (active) {
    const float step = dt * kSpeed;
    // A squared distance, comparable with distanceSq without a square root.
    const float travelled = (position - startPoint).lengthSquared();
    if (distanceSq <= travelled) {
      active = false;
      if (effect) effect->setUIPosition(TavVector2D(kTraceParkX, kTraceParkY));
      if (kind == kFoundItem) {
        if (endEffect) {
          endEffect->setUIPosition(position);
          endEffect->restart();
          endEffect->show();
        }
        // Hidden before returnTarget, so the item does not reappear in its home layer at the end
        // point.
        if (target) target->hide();
        if (effect) effect->hide();
        returnTarget();
      } else {
        // The spark marks the item until its timer runs out.
        if (endEffect) {
          endEffect->setUIPosition(position);
          endEffect->restart();
          endEffect->show();
        }
        if (manager && target) manager->sendEvent(UIEvent(kShowHintObject, target->getId()));
      }
    } else {
      // The last step ends at the end point, not a step past it; the arrival test of the next
      // update then sees the flight's own length.
      const float left = std::sqrt(distanceSq) - std::sqrt(travelled);
      // With 100 pixels to go and steps of 40, the position reaches 40, then 80; the remaining 20
      // are less than a step, so m_end is taken exactly and the next update sees the arrival.
      position = step < left ? position + direction * step : m_end;
      if (effect) {
        effect->setUIPosition(position);
        effect->show();
      }
      if (kind == kFoundItem && target) {
        // Both distances are squared, so the fade starts slowly: halfway along, the share is 1 -
        // 0.25 = 0.75 and alpha is 191.
        const float share = distanceSq > 0.0f ? 1.0f - travelled / distanceSq : 0.0f;
        target->setAlpha(static_cast<uint8_t>(static_cast<int32_t>(share * 255.0f)));
        target->setUIPosition(position);
      }
    }
  }
  // Runs outside the flight's branch, so a hint's timer already counts while the smoke moves: a
  // flight of 2 s leaves the spark about 3 of its 5 s.
  if (sparkTimer > 0.0f && endEffect) {
    sparkTimer -= dt;
    if (sparkTimer <= 0.0f) {
      sparkTimer = -1.0f;
      endEffect->setUIPosition(TavVector2D(kSparkParkX, kSparkParkY));
    }
  }
}

void HintEffect::clear() {
  // Has to come first, because it needs the target pointer that is cleared below.
  returnTarget();
  effect = nullptr;
  endEffect = nullptr;
  target = nullptr;
  active = false;
  delay = 0.0f;
  sparkTimer = -1.0f;
}

void HintEffect::returnTarget() {
  // Makes repeated calls harmless, and leaves a hint's target alone, since only a found item sets
  // the flag.
  if (!m_bTargetAway) return;
  m_bTargetAway = false;
  if (target) {
    target->removeFromLayer();
    // With no home layer known, the item is only taken out of the HUD layer.
    if (m_pTargetHome) target->setLayer(m_pTargetHome);
  }
  m_pTargetHome = nullptr;
}
