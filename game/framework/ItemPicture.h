#pragma once
// The picture rule for the items of a hidden-object scene. An item the player cannot see cannot
// be found, so a scene is not played without its items' pictures: MainGame ends the scene with
// the screen data failure (ScreenDataFailure.h), and the data check reports the item before a
// player meets it. Both ask this one rule.
//
// An item drawn by a sprite file (a button with a "spriteResource") has its picture when the file
// is loaded as a sprite resource, gives the item's animation (the one its "spriteAnim" names, or,
// without a name, the first, which the button shows), and every picture the cells of that
// animation name (GxSpriteResource::ResAnim::getPictureNames: for an atlas sub-image, its atlas
// picture) decoded. A picture that is missing, empty, cut or refused by its decoder gives the
// item nothing to see: the fallback picture of a missing one is not the item, and an undecoded
// one draws nothing. An animation that names no picture and has no cell shows nothing either.
// An item without a sprite file is drawn another way and always passes. The rule only looks: it
// loads nothing and reports nothing.
#include <functional>

#include "engine/core/text/TavWString.h"

class GxSpriteResource;

// Why an item has no picture.
struct ItemPictureFault {
  TavWString file;         // the file to name: the sprite file, or the picture; empty when none
  TavWString problem;      // what is wrong with it, in words after its name
  TavWString description;  // the whole fault in words, naming the sprite file (and the picture)
  bool picture = false;    // file is a picture the animation names (else the sprite file)

  bool isNone() const { return file.isEmptyString() && description.isEmptyString(); }
};

// What is wrong with one picture file an animation names, in words after its name ("is missing
// or empty", "does not decode"); empty when it decoded. The game asks the image resources it
// holds (heldPictureProblem); the data check, which uploads no textures, runs the game's
// decoders on the bytes.
using PictureProblem = std::function<TavWString(const TavWString& file)>;

// The rule (see above). sprites is the resource the game holds under spriteFile, or null when it
// holds none (the file missing, or no sprite resource). Empty when the item has its picture.
ItemPictureFault itemPictureFault(const TavWString& spriteFile, const TavWString& anim, const GxSpriteResource* sprites,
                                  const PictureProblem& pictureProblem);

// A picture as the game holds it: "is missing or empty" (no resource under the name: the
// resource manager makes none of an empty file), "is not a picture" (a resource of another
// kind), "does not decode" (an image resource without a texture: cut, or refused by its
// decoder); empty when it gave a texture.
TavWString heldPictureProblem(const TavWString& file);
