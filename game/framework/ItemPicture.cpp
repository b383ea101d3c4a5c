/*
 * Decides whether a sprite file can show an item's animation and puts the first obstacle into
 * words. itemPictureFault goes from the file to its resource, then to the animation, then to each
 * picture name, and returns at the first failure, so later faults stay unseen until that one is
 * gone. The pictures are judged by the callback passed in; heldPictureProblem has the matching
 * signature and answers from the resource manager.
 */
#include "game/framework/ItemPicture.h"

#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/sprite/GxSpriteResource.h"

namespace {

TavWString quoted(const TavWString& text) { return TavWString("\"") + text + "\""; }

ItemPictureFault spriteFault(const TavWString& spriteFile, const TavWString& problem) {
  ItemPictureFault fault;
  fault.file = spriteFile;
  fault.problem = problem;
  fault.description = TavWString("the sprite file ") + quoted(spriteFile) + " " + problem;
  return fault;
}

}  // namespace

ItemPictureFault itemPictureFault(const TavWString& spriteFile, const TavWString& anim, const GxSpriteResource* sprites,
                                  const PictureProblem& pictureProblem) {
  if (spriteFile.isEmptyString()) return ItemPictureFault();  // drawn another way
  if (!sprites) return spriteFault(spriteFile, TavWString("is not loaded as a sprite resource"));
  const GxSpriteResource::AnimMap& animations = sprites->getAnimations();
  const GxSpriteResource::ResAnim* shown = nullptr;
  TavWString shownName = anim;
  if (anim.isEmptyString()) {
    // Has to come before begin() is read, since an empty map has no first entry to give a value
    // and a key.
    if (animations.isEmpty()) return spriteFault(spriteFile, TavWString("gives no animation"));
    shown = animations.begin()->value;
    shownName = animations.begin()->key;
  } else {
    shown = sprites->findAnim(anim);
    if (!shown) return spriteFault(spriteFile, TavWString("has no animation ") + quoted(anim));
  }
  const TavArray<TavWString>& pictures = shown->getPictureNames();
  // Both must be empty to fail: an animation with cells but no picture names passes, because the
  // loop below then has nothing to ask.
  if (pictures.isEmpty() && shown->getCells().isEmpty()) {
    return spriteFault(spriteFile, TavWString("names no picture for its animation ") + quoted(shownName));
  }
  for (uint32_t i = 0; i < pictures.size(); ++i) {
    const TavWString problem = pictureProblem(pictures[i]);
    // Empty means the picture passed, so a callback has to return some words for every failure.
    if (problem.isEmptyString()) continue;
    ItemPictureFault fault;
    fault.file = pictures[i];
    fault.problem = problem;
    fault.picture = true;
    fault.description = TavWString("the picture ") + quoted(pictures[i]) + " of the animation " + quoted(shownName) +
                        " of the sprite file " + quoted(spriteFile) + " " + problem;
    return fault;
  }
  return ItemPictureFault();
}

TavWString heldPictureProblem(const TavWString& file) {
  TavResource* resource = ResourceManager::getInstance()->getResource(file);
  if (!resource) return TavWString("is missing or empty");
  GxImageResource* image = dynamic_cast<GxImageResource*>(resource);
  if (!image) return TavWString("is not a picture");
  return image->getTexture() ? TavWString() : TavWString("does not decode");
}
