#include "game/framework/ItemPicture.h"

#include "engine/graphics/sprite/GxSpriteResource.h"

TavWString itemPictureFault(const TavWString& spriteFile, const TavWString& anim, const GxSpriteResource* sprites) {
  if (spriteFile.isEmptyString()) return TavWString();  // drawn another way
  const TavWString file = TavWString("the sprite file \"") + spriteFile + "\"";
  if (!sprites) return file + " is not loaded as a sprite resource";
  if (anim.isEmptyString()) {
    return sprites->getAnimations().isEmpty() ? file + " gives no animation" : TavWString();
  }
  return sprites->findAnim(anim) ? TavWString() : file + " has no animation \"" + anim + "\"";
}
