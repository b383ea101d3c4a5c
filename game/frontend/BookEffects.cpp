/*
 * Creates buffered effects over a layer, sets their speed and hands them to the screen, and
 * restarts animations on UI actors. effectSpeedFor derives from an animation's length a speed that
 * addBlotch and addPageTurn can take, so that effect and animation run equally long.
 */
#include "game/frontend/BookEffects.h"

#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameState.h"
#include "game/frontend/BlotchText.h"
#include "game/frontend/PageEffect.h"

namespace {

constexpr int32_t kPageTurnWidth = 1024;
constexpr int32_t kPageTurnHeight = 768;

}  // namespace

float effectSpeedFor(UIManager* ui, const TavWString& animName) {
  const GxAnim* anim = ui ? ui->findAnim(animName) : nullptr;
  if (!anim) return 1.0f;
  // A last frame of 17 leaves 15 frames and gives speed 2, which is half a second.
  const float frames = anim->getMaxFrame() - 2.0f;
  return frames > 0.0f ? 30.0f / frames : 1.0f;
}

void addBlotch(GameState& screen, UILayer* layer, int32_t width, int32_t height, bool reveal, float speed) {
  if (!layer) return;
  BlotchText* blotch = new BlotchText(width, height, layer->getLayer2D(), layer, reveal);
  // Replaces the 0.5 that the BlotchText constructor sets.
  blotch->setSpeed(speed);
  screen.addEffect(blotch);
}

void addPageTurn(GameState& screen, UILayer* layer, bool forward, float speed, UILayer* alsoCapture) {
  if (!layer) return;
  PageEffect* turn = new PageEffect(kPageTurnWidth, kPageTurnHeight, layer->getLayer2D(), layer, forward);
  turn->setSpeed(speed);
  // Captured into the same off-screen layer, the second layer's actors turn together with the
  // first's.
  if (alsoCapture) turn->capture(alsoCapture, alsoCapture->getLayer2D(), turn->getOffscreenLayer());
  screen.addEffect(turn);
}

void playUIAnim(UIActor* actor, const GxAnim* anim) {
  if (!actor || !anim) return;
  actor->setAnim(anim);
  if (GxAnim2DAttribute* own = actor->getAnim()) {
    own->setPaused(false);
    own->rewind();
  }
}

void animateBookCursor(UILayer* mainLayer, const GxAnim* anim) {
  if (!mainLayer) return;
  // A layer without a cursor passes null here, which playUIAnim ignores.
  playUIAnim(mainLayer->findActor(TavWString("Cursor")), anim);
  if (UIActor* effect = mainLayer->findActor(TavWString("CursorEffect"))) effect->hide();
}
