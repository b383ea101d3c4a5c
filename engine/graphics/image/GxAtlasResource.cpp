/*
 * Turns an atlas XML document into sub-image resources, one for each usable child of an image
 * element. load derives two folders from the atlas's own: the atlas images are addressed in that
 * folder, the sub-images in its parent. An unusable name skips its element and the rest still
 * load, while a missing root or a failed allocation ends the load with false.
 */
#include "engine/graphics/image/GxAtlasResource.h"

#include <tinyxml.h>

#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/GxAtlasImageResource.h"

namespace {

// The attribute's number, or fallback when it is absent or empty.
int32_t intAttribute(const TiXmlElement* element, const char* name, int32_t fallback) {
  const char* text = element->Attribute(name);
  return text && *text ? stringToInt(text) : fallback;
}

// A name from the atlas that may be joined to a folder: present, relative and not climbing.
bool usableName(const char* text, const char* what, const TavWString& atlas) {
  // The null and empty tests come first, so no string is built from a null attribute.
  if (text && *text && isSafeDataName(TavWString(text))) return true;
  TAV_LOG_AT("ERROR: Atlas \"%s\": %s \"%s\" refused; element skipped", TavWStringToChar(atlas).c_str(), what,
             text ? text : "");
  return false;
}

}  // namespace

void GxAtlasResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("atlas"));
}

bool GxAtlasResource::load(void* data, size_t size) {
  // The base class's result is not used; having a root element decides whether the load goes on.
  XmlResource::load(data, size);
  TiXmlDocument* document = getDocument();
  TiXmlElement* root = document ? document->RootElement() : nullptr;
  if (!root) return false;

  const TavWString& folder = getFolder();
  const TavWString atlas = getResID();
  // Sub-images live in the parent of the atlas's folder.
  TavWString parent = folder;
  // Cuts at the last slash: "ui/atlases" gives "ui". A folder without a slash stays whole.
  for (uint32_t i = folder.length(); i-- > 0;) {
    if (folder.charAt(i) == '/') {
      parent = folder.substring(0, static_cast<int32_t>(i));
      break;
    }
  }
  ResourceManager* manager = ResourceManager::getInstance();
  for (TiXmlElement* image = root->FirstChildElement(); image; image = image->NextSiblingElement()) {
    const char* file = image->Attribute("file");
    if (!usableName(file, "file", atlas)) continue;
    const TavWString imagePath = folder.isEmptyString() ? TavWString(file) : folder + "/" + file;
    for (TiXmlElement* sub = image->FirstChildElement(); sub; sub = sub->NextSiblingElement()) {
      const char* name = sub->Attribute("name");
      if (!usableName(name, "name", atlas)) continue;
      // With folder "ui/atlases", file "a.png" and name "ok", the atlas image is
      // "ui/atlases/a.png" and this path is "ui/ok.png".
      const TavWString path = (parent.isEmptyString() ? TavWString() : parent + "/") + name + ".png";
      GxAtlasImageResource* resource = new (std::nothrow) GxAtlasImageResource();
      // Sub-images added before this point stay registered.
      if (!resource) return false;
      resource->setPath(path);
      resource->setAtlasImagePath(imagePath);
      resource->setRect(intAttribute(sub, "x", 0), intAttribute(sub, "y", 0), intAttribute(sub, "width", 0),
                        intAttribute(sub, "height", 0));
      // The trimmed size defaults to the rectangle's, known only once the atlas image is loaded.
      const int32_t transHeight = intAttribute(sub, "transHeight", resource->getHeight());
      // The fallback argument is evaluated even when the attribute is present, so the atlas
      // texture is looked up here in either case. A width of 64 without transWidth gives 64 when
      // that texture is found and 0 otherwise.
      const int32_t transWidth = intAttribute(sub, "transWidth", resource->getWidth());
      resource->setOffsets(intAttribute(sub, "xOffset", 0), intAttribute(sub, "yOffset", 0), transWidth, transHeight);
      manager->addResource(resource, path);
    }
  }
  return true;
}
