#pragma once
// The picture rule for the items of a hidden-object scene. An item the player cannot see cannot
// be found, so a scene is not played without its items' pictures: MainGame ends the scene with
// the screen data failure (ScreenDataFailure.h), and the data check reports the item before a
// player meets it. Both ask this one rule.
//
// An item drawn by a sprite file (a button with a "spriteResource") has its picture when the file
// is loaded as a sprite resource and gives the item's animation: the one its "spriteAnim" names,
// or, without a name, any animation at all. An item without a sprite file is drawn another way
// and always passes. The rule only looks: it loads nothing and reports nothing.
#include "engine/core/text/TavWString.h"

class GxSpriteResource;

// Why the item has no picture, in words naming the sprite file (and the animation); empty when
// it has one. sprites is the resource the game holds under spriteFile, or null when it holds
// none (the file missing, or no sprite resource).
TavWString itemPictureFault(const TavWString& spriteFile, const TavWString& anim, const GxSpriteResource* sprites);
