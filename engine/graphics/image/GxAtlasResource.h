#pragma once
#include <cstddef>

#include "engine/files/XmlResource.h"

// A texture atlas (extension "atlas"): an XML file naming image files and the rectangles cut out
// of them. Each rectangle becomes a GxAtlasImageResource registered with the ResourceManager at
// the current level under the path of the image file it stands for.
//
// Three element levels; their tag names are not checked:
//   1  the document's root element
//   2  each child of the root: one atlas image, "file" = its file name in the atlas's folder
//   3  each child of a level-2 element: one sub-image, "name", "x", "y", "width", "height",
//      "xOffset", "yOffset", "transWidth", "transHeight" (decimal integers; absent is 0)
// A sub-image named N of an atlas in folder "UI/Atlas" is registered as "UI/N.png" (the parent of
// the atlas's folder; the folder itself when it has no parent). Without "transWidth" (or
// "transHeight") the trimmed size is the rectangle's when the atlas image is already loaded, else
// 0. A file or name that is absent, absolute or climbs with ".." is logged and its element
// skipped.
class GxAtlasResource : public XmlResource {
public:
  TAV_CLASS_NAME(GxAtlasResource)

  bool load(void* data, size_t size) override;
  void unload() override { XmlResource::unload(); }

  // Registers the extension "atlas" for this class with the ResourceManager.
  static void registerType();
};
