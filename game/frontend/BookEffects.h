#pragma once
// The buffered effects the location book and the story board start: the ink blotch over a page
// and the page turn. Their speed follows a UI animation of the screen (30 / (last frame - 2), so
// that both end together at 30 frames a second).
#include <cstdint>

#include "engine/core/text/TavWString.h"

class GameState;
class GxAnim;
class UIActor;
class UILayer;
class UIManager;

// 30 / (the animation's last frame - 2); an animation that is missing or has no more than two
// frames gives 1 (one second).
float effectSpeedFor(UIManager* ui, const TavWString& animName);

// An ink blotch of width by height over the layer, revealing or vanishing, joins the screen's
// effects.
void addBlotch(GameState& screen, UILayer* layer, int32_t width, int32_t height, bool reveal, float speed);
// A page turn of 1024 by 768 over the layer (forward: to the next page), joins the screen's
// effects; alsoCapture (when given) is captured as well.
void addPageTurn(GameState& screen, UILayer* layer, bool forward, float speed, UILayer* alsoCapture);

// A fresh copy of the animation on the actor, rewound and running (nothing for a null actor or
// animation).
void playUIAnim(UIActor* actor, const GxAnim* anim);

// A book's cursor follows a book-wide animation: the animation on the main layer's "Cursor", and
// its "CursorEffect" hidden (nothing for a null layer).
void animateBookCursor(UILayer* mainLayer, const GxAnim* anim);
