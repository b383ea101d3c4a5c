// Sprite files (".sprite") over arbitrary text, cut from a few pictures held by the resource
// manager: a plain picture, a wide one, a numbered sequence in a folder, an atlas sub-image and
// the fallback picture (no pixels and no OpenGL: only their sizes matter here). Every cell shows
// one of those pictures, each animation's frames add up and its cells are found frame by frame,
// and no "Cells" element makes more cells than its pictures have pixels (plus its coordinate
// groups), so a table of huge row and column counts cannot fill memory. Movie cells name files
// that do not exist.
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include <tinyxml.h>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

namespace {

// A picture of a given size without pixels.
class SizedImage : public GxImageResource {
public:
  SizedImage(uint32_t width, uint32_t height) { m_pTexture = new GxTexture(width, height, false, false); }
};

struct Picture {
  const char* resID;
  uint32_t width, height;
};
const Picture kPictures[] = {
    {"Fuzz/pic.png", 4, 4},        {"Fuzz/wide.png", 64, 8},      {"Fuzz/Seq/a.0.png", 3, 5},
    {"Fuzz/Seq/a.1.png", 3, 5},    {"Fuzz/Seq/a.png", 2, 2},      {"Fuzz/Seq/b.7.png", 6, 1},
    {"Common/TexNotFound.PNG", 8, 8},
};
constexpr uint64_t kMostPixels = 64 * 8;  // of any one picture, the atlas included
constexpr uint64_t kMostImagesPerCells = 4;  // the sequence folder

std::vector<GxTexture*>& textures() {
  static std::vector<GxTexture*>* list = new std::vector<GxTexture*>();
  return *list;
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  tavFuzzStartResources();
  ResourceManager* manager = ResourceManager::getInstance();
  for (const Picture& picture : kPictures) {
    SizedImage* image = new SizedImage(picture.width, picture.height);
    image->setPath(TavWString(picture.resID));
    TAV_FUZZ_CHECK(manager->addResource(image, TavWString(picture.resID)));
    textures().push_back(image->getTexture());
  }
  // A sub-image of the wide picture, trimmed.
  GxAtlasImageResource* sub = new GxAtlasImageResource();
  sub->setPath(TavWString("Fuzz/sub.png"));
  sub->setAtlasImagePath(TavWString("Fuzz/wide.png"));
  sub->setRect(16, 2, 20, 6);
  sub->setOffsets(3, 1, 24, 8);
  TAV_FUZZ_CHECK(manager->addResource(sub, TavWString("Fuzz/sub.png")));
}

bool known(const GxTexture* texture) {
  for (const GxTexture* t : textures())
    if (t == texture) return true;
  return false;
}

uint32_t countCells(const TiXmlElement* element) {
  uint32_t n = 0;
  for (; element; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), "Cells") == 0) ++n;
    n += countCells(element->FirstChildElement());
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  // The budget of cells: each "Cells" element cuts at most every pixel of each of its pictures,
  // or, per picture, one cell per coordinate group (three commas a group).
  TiXmlDocument document;
  XmlResource::parseText(document, data, size);
  const uint64_t groups = countCells(document.RootElement());
  const uint64_t budget = groups * kMostImagesPerCells * kMostPixels + kMostImagesPerCells * (size / 3 + groups);

  GxSpriteResource* resource = new GxSpriteResource();
  resource->setPath(TavWString("Fuzz/cut.sprite"));
  void* buffer = allocateResourceBuffer(size);
  TAV_FUZZ_CHECK(buffer != nullptr);
  if (size) std::memcpy(buffer, data, size);
  resource->load(buffer, size);
  resource->postLoad();
  TAV_FUZZ_CHECK(resource->getDocument() == nullptr);

  uint64_t cells = 0;
  const GxSpriteResource::AnimMap& anims = resource->getAnimations();
  for (auto* node = anims.begin(); node != anims.end(); node = anims.next(node)) {
    GxSpriteResource::ResAnim* anim = node->value;
    TAV_FUZZ_CHECK(anim && !node->key.isEmptyString());
    TAV_FUZZ_CHECK(resource->findAnim(node->key) == anim);
    const TavArray<GxSpriteResource::ResCell>& list = anim->getCells();
    const TavArray<uint32_t>& starts = anim->getCellStartFrames();
    TAV_FUZZ_CHECK(starts.size() == list.size());
    uint64_t total = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      // Movie cells show a movie picture of their own; every other cell one of the pictures.
      TAV_FUZZ_CHECK(list[i].frames == GxSpriteResource::kMovieFrames || known(list[i].texture));
      total += list[i].frames;
    }
    cells += list.size();
    // Frame numbers are 32-bit: a longer animation is not looked up here.
    if (total > UINT32_MAX) continue;
    TAV_FUZZ_CHECK(anim->getTotalFrames() == total);
    uint32_t start = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      TAV_FUZZ_CHECK(starts[i] == start);
      if (list[i].frames > 0) {
        TAV_FUZZ_CHECK(anim->getCell(start) == &list[i]);
        TAV_FUZZ_CHECK(anim->getCell(start + list[i].frames - 1u) == &list[i]);
      }
      start += list[i].frames;
    }
    TAV_FUZZ_CHECK(anim->getCell(start) == nullptr);
  }
  TAV_FUZZ_CHECK(cells <= budget);
  delete resource;
  return 0;
}
