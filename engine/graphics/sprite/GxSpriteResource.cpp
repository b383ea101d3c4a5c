/*
 * Turns an XML description of sprite animations into cells, each a rectangle of a texture with its
 * own placement and length in frames. postLoad walks the Animation elements: collectImages gathers
 * the images of each Cells element, cutImage cuts them in one pass that counts and one that
 * writes, and recomputeFrames builds the table that getCell searches. reload runs the same two
 * helpers but only puts textures into the existing cells, matched by order alone. The resource
 * owns its animations and movie images; sprite actors hold plain pointers to the animations and
 * must drop them before they are deleted.
 */
#include "engine/graphics/sprite/GxSpriteResource.h"

#include <tinyxml.h>

#include <algorithm>
#include <new>

#include <strings.h>

#include "engine/core/math/MathUtil.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/anim/GxAnimReaders.h"
#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/image/GxMovieImageResource.h"
#include "engine/graphics/movie/GxMovieTexture.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {

// The attribute's text when present and not empty, else null.
const char* textAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text && *text ? text : nullptr;
}

// An attribute that is present but empty counts as missing, so tableCols="" gives the fallback
// just as no tableCols does.
int32_t intAttribute(const TiXmlElement* element, const char* name, int32_t fallback) {
  const char* text = textAttribute(element, name);
  return text ? stringToInt(text) : fallback;
}

TavVector2D vectorAttribute(const TiXmlElement* element, const char* name, const TavVector2D& fallback) {
  const char* text = textAttribute(element, name);
  return text ? stringToVector2D(text) : fallback;
}

// The number text of an image's file name: what follows the last "." of the name once its
// extension is removed ("walk.0003.png": "0003"; "walk.png": empty).
TavWString numberText(const TavWString& fileName) {
  for (uint32_t i = fileName.length(); i-- > 0;) {
    if (fileName.charAt(i) == '.') return getFileExtension(fileName.substring(0, static_cast<int32_t>(i)));
  }
  return TavWString();
}

// The picture an image resource stands for: an atlas sub-image's atlas picture, else its own file.
TavWString pictureOf(GxImageResource* image) {
  if (image->getClassID() == GxAtlasImageResource::staticClassID()) {
    return static_cast<GxAtlasImageResource*>(image)->getAtlasImagePath();
  }
  return image->getResID();
}

}  // namespace

// Keeps the names unique and in the order first met, so several sub-images of one atlas picture
// leave a single entry.
void GxSpriteResource::ResAnim::addPictureName(const TavWString& name) {
  for (uint32_t i = 0; i < m_pictureNames.size(); ++i) {
    if (m_pictureNames[i] == name) return;
  }
  m_pictureNames.add(name);
}

// Each call applies before the ones already made, so a cell pixel is first moved by -refpixel,
// then rotated, scaled and translated. With refpixel (10, 5), scale 2, translate (100, 50) and no
// rotation, pixel (12, 5) becomes (2, 0), then (4, 0), then (104, 50).
void GxSpriteResource::ResCell::getMatrix(TavMatrix2D& out) const {
  out.setIdentity();
  out.translate(translate);
  if (scale.x != 1.0f || scale.y != 1.0f) out.scale(scale);
  out.translate(-refpixel.x, -refpixel.y);
  if (rotation != 0.0f) {
    // Undoes the shift by -refpixel made above, so that the rotation turns about the reference
    // pixel and the shift is applied once in total.
    out.translate(refpixel);
    out.rotate(rotation);
    out.translate(-refpixel.x, -refpixel.y);
  }
}

// Binary search for the last cell whose start frame is not past the given frame. Cells of 2, 3 and
// 1 frames start at 0, 2 and 5: frame 4 tries cell 1 (2 <= 4, lo = 1), then cell 2 (4 < 5, hi =
// 1), and gives cell 1. A cell of 0 frames shares its start with the next one and is never chosen.
GxSpriteResource::ResCell* GxSpriteResource::ResAnim::getCell(uint32_t frame) {
  if (frame >= m_uTotalFrames || m_cellStartFrames.isEmpty()) return nullptr;
  uint32_t lo = 0, hi = m_cellStartFrames.size() - 1;
  while (lo != hi) {
    // Rounds up, because lo = mid must make progress: with lo = 1 and hi = 2, rounding down would
    // give mid = 1 again and the loop could run forever.
    const uint32_t mid = lo + (hi - lo + 1) / 2;
    if (frame < m_cellStartFrames[mid]) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return &m_cells[lo];
}

// Must run after any change to the number of cells or their frames, since getCell trusts both the
// start table and the total. Lengths 2, 3 and 1 give starts 0, 2, 5 and a total of 6.
void GxSpriteResource::ResAnim::recomputeFrames() {
  m_cellStartFrames.setSize(m_cells.size());
  uint32_t total = 0;
  for (uint32_t i = 0; i < m_cells.size(); ++i) {
    m_cellStartFrames[i] = total;
    total += m_cells[i].frames;
  }
  m_uTotalFrames = total;
}

// cutImage records a table only when it creates cells from rows and columns; cells listed by
// coordinates do not set one.
uint16_t GxSpriteResource::ResAnim::getRows() const {
  TAV_ASSERT_MSG(m_uRows != 0, "Number of rows not set for this sprite");
  return m_uRows;
}

uint16_t GxSpriteResource::ResAnim::getCols() const {
  TAV_ASSERT_MSG(m_uCols != 0, "Number of columns not set for this sprite");
  return m_uCols;
}

GxSpriteResource::GxSpriteResource() : m_bKeepAnimations(false) {}

// Builds one animation, "def", with a single one-frame cell over the whole picture, without the
// storage padding. A null texture still gives the cell, with size 0 x 0. The texture is not
// deleted with the animations.
GxSpriteResource::GxSpriteResource(GxTexture* texture) : m_bKeepAnimations(false) {
  ResAnim* anim = new ResAnim();
  ResCell cell;
  cell.texture = texture;
  cell.width = static_cast<uint16_t>(texture ? texture->getWidth() : 0);
  cell.height = static_cast<uint16_t>(texture ? texture->getHeight() : 0);
  cell.frames = 1;
  cell.scale.set(1.0f, 1.0f);
  anim->getCells().add(cell);
  anim->recomputeFrames();
  m_animations.insert(anim, TavWString("def"));
}

GxSpriteResource::~GxSpriteResource() { deleteAnimations(); }

void GxSpriteResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("sprite"));
}

// Only takes in the bytes; the animations are built later, in postLoad.
bool GxSpriteResource::load(void* data, size_t size) { return XmlResource::load(data, size); }

void GxSpriteResource::unload() {
  // reload raises this flag around its load, so that an unload made while the document is being
  // replaced does not delete animations that actors still point to.
  if (!m_bKeepAnimations) deleteAnimations();
  XmlResource::unload();
}

void GxSpriteResource::ResAnim::startMovie() {
  if (!isMovie()) return;
  // The cast gives null for a null texture as well, so a movie cell whose texture was released is
  // passed over here and in the two methods below.
  if (GxMovieTexture* texture = dynamic_cast<GxMovieTexture*>(m_cells[0].texture)) texture->startMovie();
}

void GxSpriteResource::ResAnim::stopMovie() {
  if (!isMovie()) return;
  if (GxMovieTexture* texture = dynamic_cast<GxMovieTexture*>(m_cells[0].texture)) texture->stopMovie();
}

// The result tells the actor's render whether to go on: a still animation always says true, a
// movie passes on the answer of its texture.
bool GxSpriteResource::ResAnim::updateMovie() {
  if (!isMovie()) return true;
  GxMovieTexture* texture = dynamic_cast<GxMovieTexture*>(m_cells[0].texture);
  return texture ? texture->updateFrame() : true;
}

// Afterwards every ResAnim pointer handed out is dangling. The actor's clearAnims still calls
// stopMovie through such pointers, so actors have to clear before this runs.
void GxSpriteResource::deleteAnimations() {
  for (AnimMap::Node* node = m_animations.begin(); node != m_animations.end(); node = m_animations.next(node)) {
    delete node->value;
  }
  m_animations.clear();
  m_movieImages.deleteAll();
}

GxSpriteResource::ResAnim* GxSpriteResource::findAnim(const TavWString& id) const {
  AnimMap::Node* node = m_animations.find(id);
  return node != m_animations.end() ? node->value : nullptr;
}

// The cells keep their rectangles and frame counts, so playback positions stay valid; the actor
// finds no texture and draws nothing until reload fills the pointers again.
void GxSpriteResource::releaseCellTextures() {
  for (AnimMap::Node* node = m_animations.begin(); node != m_animations.end(); node = m_animations.next(node)) {
    TavArray<ResCell>& cells = node->value->getCells();
    for (uint32_t i = 0; i < cells.size(); ++i) cells[i].texture = nullptr;
  }
}

// Gives null, after logging, when there is no document, when it failed to parse, or when the root
// element is missing. Both callers then skip the animations but still drop the document.
TiXmlElement* GxSpriteResource::findRoot() const {
  const TiXmlDocument* document = getDocument();
  TiXmlElement* root =
      document && !document->Error() ? getElement(TavWString("GxSpriteResource"), TavWString()) : nullptr;
  if (!root) {
    TAV_LOG_AT("No <GxSpriteResource> element found in the sprite resource \"%s\"",
               TavWStringToChar(getFileName()).c_str());
  }
  return root;
}

void GxSpriteResource::postLoad() {
  TiXmlElement* root = findRoot();
  if (root) {
    const char* defaultTexture = root->Attribute("texture");
    for (TiXmlElement* element = root->FirstChildElement("Animation"); element;
         element = element->NextSiblingElement("Animation")) {
      const char* idText = textAttribute(element, "id");
      if (!idText) {
        TAV_LOG_AT("ERROR: No id specified for the Animation in GxSpriteResource - Skipped");
        continue;
      }
      const TavWString id(idText);
      // The first animation with an id wins; a later one is skipped before anything is allocated
      // for it.
      if (findAnim(id)) {
        TAV_LOG_AT("ERROR: Animation with id=\"%s\" already exists in GxSpriteResource - Skipped", idText);
        continue;
      }
      ResAnim* anim = new ResAnim();
      // Inserted before its cells exist, so an animation whose images are all missing stays
      // findable, with no cells and 0 total frames.
      m_animations.insert(anim, id);
      // Every image of the animation with the "Cells" element it is cut by, then the cells
      // counted, the cell array sized once, and the cells written.
      TavArray<GxImageResource*> images;
      TavArray<const TiXmlElement*> owners;
      for (TiXmlElement* cells = element->FirstChildElement("Cells"); cells;
           cells = cells->NextSiblingElement("Cells")) {
        TavArray<GxImageResource*> own;
        collectImages(cells, defaultTexture, id, own, anim);
        for (uint32_t i = 0; i < own.size(); ++i) {
          images.add(own[i]);
          owners.add(cells);
        }
      }
      // Summed in 64 bits, because each image's count fits 32 bits but the total of many images
      // may not.
      uint64_t count = 0;
      for (uint32_t i = 0; i < images.size(); ++i) {
        count += cutImage(owners[i], images[i], id, anim, CutMode::kCount, nullptr);
      }
      uint32_t index = 0;
      if (count > UINT32_MAX || !anim->getCells().setSize(static_cast<uint32_t>(count))) {
        TAV_LOG_AT("ERROR: The %llu cells of Animation \"%s\" in the sprite resource \"%s\" do not fit in memory - Skipped",
                   static_cast<unsigned long long>(count), idText, TavWStringToChar(getFileName()).c_str());
      } else {
        for (uint32_t i = 0; i < images.size(); ++i) cutImage(owners[i], images[i], id, anim, CutMode::kCreate, &index);
      }
      // Cuts the array to the cells really written; after a failed allocation index is still 0,
      // which leaves the animation empty.
      anim->getCells().setSize(index);
      anim->recomputeFrames();
      parseGxAnimAttribs(anim, element);
    }
  }
  // Called on the base class so that the override, which would delete the animations just built,
  // is bypassed. It comes last because the id texts and the owners array point into the document.
  XmlResource::unload();
}

// Only the texture pointers of existing cells change; rectangles, frame counts and playback
// settings keep their values, and ids not loaded before are ignored. If the file cannot be read,
// everything stays as it was.
void GxSpriteResource::reload() {
  const TavWString path = getResID();
  size_t size = 0;
  void* data = readWholeFile(path, size);
  if (!data) {
    TAV_LOG_AT("ERROR: Unable to read the sprite resource \"%s\" again", TavWStringToChar(path).c_str());
    return;
  }
  // Loading replaces the bytes and the document; the animations stay.
  m_bKeepAnimations = true;
  XmlResource::load(data, size);
  m_bKeepAnimations = false;

  if (TiXmlElement* root = findRoot()) {
    const char* defaultTexture = root->Attribute("texture");
    for (TiXmlElement* element = root->FirstChildElement("Animation"); element;
         element = element->NextSiblingElement("Animation")) {
      const char* idText = textAttribute(element, "id");
      if (!idText) {
        TAV_LOG_AT("ERROR: No id specified for the Animation in GxSpriteResource - Skipped");
        continue;
      }
      const TavWString id(idText);
      ResAnim* anim = findAnim(id);
      if (!anim) continue;
      // Runs on through all Cells elements of the animation, as it did when the cells were
      // created. The images must therefore come in the same order and number of cells as then, or
      // textures land on the wrong cells.
      uint32_t index = 0;
      for (TiXmlElement* cells = element->FirstChildElement("Cells"); cells;
           cells = cells->NextSiblingElement("Cells")) {
        TavArray<GxImageResource*> images;
        collectImages(cells, defaultTexture, id, images);
        for (uint32_t i = 0; i < images.size(); ++i) cutImage(cells, images[i], id, anim, CutMode::kReload, &index);
      }
    }
  }
  XmlResource::unload();
}

// Appends the images for one Cells element, trying an image folder first, then a movie, then a
// single texture. A folder that yields no usable image falls through to the single texture,
// whereas a missing extension or a refused movie returns with nothing. When pictureNames is given,
// the pictures asked for are recorded there, even those that could not be found.
void GxSpriteResource::collectImages(const TiXmlElement* cells, const char* defaultTexture, const TavWString& animID,
                                     TavArray<GxImageResource*>& images, ResAnim* pictureNames) const {
  const TavWStringToChar animText(animID);
  ResourceManager* manager = ResourceManager::getInstance();

  // A numbered image sequence.
  if (const char* folder = textAttribute(cells, "folder")) {
    const char* extension = textAttribute(cells, "extension");
    if (!extension) {
      TAV_LOG_AT("WARNING: Cells with folder \"%s\" but no extension in Animation \"%s\" - Ignored", folder,
                 animText.c_str());
      return;
    }
    const char* reverseText = cells->Attribute("reverse");
    const bool reverse = reverseText && stringToBool(reverseText);
    TavList<TavResource*>* listed = manager->getResourcesInFolder(TavWString(folder), TavWString(extension), false);
    if (listed) {
      // Only images may become cells: an extension that names other files lists XML or data.
      TavArray<GxImageResource*> listedImages;
      for (auto* node = listed->begin(); node != listed->end(); node = listed->next(node)) {
        GxImageResource* image = dynamic_cast<GxImageResource*>(node->value);
        const DataResource* file = dynamic_cast<const DataResource*>(node->value);
        if (pictureNames && (image || file)) pictureNames->addPictureName(image ? pictureOf(image) : file->getResID());
        if (image) {
          listedImages.add(image);
        } else {
          const DataResource* other = dynamic_cast<const DataResource*>(node->value);
          TAV_LOG_AT("ERROR: \"%s\" in the folder \"%s\" of GxSpriteResource Animation \"%s\" is not an image - Skipped",
                     other ? TavWStringToChar(other->getFileName()).c_str() : "", folder, animText.c_str());
        }
      }
      // Deletes the list alone; the images it named are still used below through listedImages.
      delete listed;

      const uint32_t n = listedImages.size();
      TavArray<GxImageResource*> slots(n);
      for (uint32_t i = 0; i < n; ++i) slots[i] = nullptr;
      // Puts each image at the slot its number names, and appends those without a number or with
      // one of n or more. Three files numbered 1 to 3 fill slots 1 and 2 and append the third at
      // slot 3; slot 0 stays null and is skipped below, so the order holds. Of two images with the
      // same number, the one listed later takes the slot.
      for (uint32_t i = 0; i < n; ++i) {
        GxImageResource* image = listedImages[i];
        const TavWString number = numberText(image->getFileName());
        uint32_t index = static_cast<uint32_t>(number.toInt());
        if (!number.isEmptyString() && index < n) {
          // With n = 3, number 0 goes to slot 2 and number 2 to slot 0.
          if (reverse) index = n - index - 1;
          slots[index] = image;
        } else {
          slots.add(image);
        }
      }
      for (uint32_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        if (!slots[i]->getTexture()) {
          TAV_LOG_AT("ERROR: Unable to find the texture [%u] for GxSpriteResource Animation Cell \"%s\" - Skipped", i,
                     animText.c_str());
          continue;
        }
        images.add(slots[i]);
      }
    }
    if (!images.isEmpty()) return;
  } else if (const char* movie = textAttribute(cells, "movie")) {
    int width = 300, height = 300;
    // TinyXML leaves the variable alone when the attribute is missing or not a number, so the 300
    // set above remains.
    cells->QueryIntAttribute("width", &width);
    cells->QueryIntAttribute("height", &height);
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
      TAV_LOG_AT("ERROR: Bad movie size %d x %d in GxSpriteResource Animation \"%s\" - Skipped", width, height,
                 animText.c_str());
      return;
    }
    // The limit covers all movies of this resource together, counted by padded storage size, and
    // is tested before the new texture is created.
    size_t moviePixels = size_t(GxTexture::paddedSize(uint32_t(width))) * GxTexture::paddedSize(uint32_t(height));
    for (uint32_t i = 0; i < m_movieImages.size(); ++i) {
      GxTexture* held = m_movieImages[i]->getTexture();
      if (held) moviePixels += size_t(held->getPaddedWidth()) * held->getPaddedHeight();
    }
    if (moviePixels > kMaxMoviePixels) {
      TAV_LOG_AT("ERROR: The movies of GxSpriteResource Animation \"%s\" need more than %zu pixels - Skipped",
                 animText.c_str(), kMaxMoviePixels);
      return;
    }
    GxMovieTexture* texture =
        new GxMovieTexture(TavWString(movie), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const char* repeat = cells->Attribute("repeat");
    // Only the word "false", in upper or lower case, turns looping off; a missing or different
    // value leaves the texture's own setting.
    if (repeat && strcasecmp(repeat, "false") == 0) texture->setLooping(false);
    GxMovieImageResource* image = new GxMovieImageResource(texture);
    // m_movieImages owns the image and deleteAnimations deletes it; the images array only borrows
    // it for the cutting.
    m_movieImages.add(image);
    images.add(image);
    return;
  }

  // One image.
  const char* name = textAttribute(cells, "texture");
  if (!name) name = defaultTexture ? defaultTexture : "";
  GxImageResource* image = dynamic_cast<GxImageResource*>(manager->getResource(TavWString(name)));
  if (pictureNames) pictureNames->addPictureName(image ? pictureOf(image) : TavWString(name));
  if (!image || !image->getTexture()) {
    TAV_LOG_AT("ERROR: Unable to find the texture resource \"%s\" for GxSpriteResource Animation \"%s\" - Skipped",
               name, animText.c_str());
  }
  // The fallback picture replaces only a resource that is missing or no image. An image that
  // exists but has no texture is not replaced and adds nothing.
  if (!image) image = dynamic_cast<GxImageResource*>(manager->getResource(TavWString(kFallbackImage)));
  if (image && image->getTexture()) images.add(image);
}

// Cuts one image into cells, from a coordinate list if there is one, else from a table of rows and
// columns. All three modes must reach the same number of cells for the same input, because the
// count sizes the array the creating pass fills. index may be null only when counting.
uint32_t GxSpriteResource::cutImage(const TiXmlElement* cells, GxImageResource* image, const TavWString& animID,
                                    ResAnim* anim, CutMode mode, uint32_t* index) const {
  GxTexture* texture = image->getTexture();
  if (!texture) return 0;
  int32_t ox = 0, oy = 0, tx = 0, ty = 0;
  int32_t iw = static_cast<int32_t>(texture->getWidth()), ih = static_cast<int32_t>(texture->getHeight());
  if (image->getClassID() == GxAtlasImageResource::staticClassID()) {
    GxAtlasImageResource* sub = static_cast<GxAtlasImageResource*>(image);
    // A sub-image is cut within its own rectangle: iw and ih limit the cells, and ox and oy then
    // move them to its place in the atlas texture.
    ox = sub->getX();
    oy = sub->getY();
    iw = sub->getWidth();
    ih = sub->getHeight();
    tx = sub->getXOffset();
    ty = sub->getYOffset();
  }

  ResCell cell;
  // A framesPerCell of 0 makes a cell that getCell never returns, though it still takes up an
  // index.
  cell.texture = texture;
  cell.frames = textAttribute(cells, "movie") ? kMovieFrames
                                               : static_cast<uint16_t>(intAttribute(cells, "framesPerCell", 1));
  // Subtracting the sub-image's offset from the reference pixel shifts the drawn picture by that
  // offset: refpixel (32, 32) with offset (4, 6) becomes (28, 26), so each pixel lands 4 further
  // right and 6 further down before rotation and scale.
  cell.refpixel = vectorAttribute(cells, "refpixel", TavVector2D(0.0f, 0.0f)) -
                  TavVector2D(static_cast<float>(tx), static_cast<float>(ty));
  const char* rotate = textAttribute(cells, "rotate");
  cell.rotation = rotate ? stringToFloat(rotate) * kDegreesToRadians : 0.0f;
  cell.translate = vectorAttribute(cells, "translate", TavVector2D(0.0f, 0.0f));
  cell.scale = vectorAttribute(cells, "scale", TavVector2D(1.0f, 1.0f));

  // Counting counts the cell; creating writes it at the running index; reloading points the
  // stored cell at the running index at the image's texture.
  uint32_t made = 0;
  auto emit = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
    ++made;
    // Has to return before index is read, since the counting pass hands in null.
    if (mode == CutMode::kCount) return;
    TavArray<ResCell>& stored = anim->getCells();
    if (*index >= stored.size()) return;  // more than counted: cannot happen, never written past
    if (mode == CutMode::kReload) {
      stored[(*index)++].texture = texture;
      return;
    }
    cell.x = static_cast<uint16_t>(x);
    cell.y = static_cast<uint16_t>(y);
    cell.width = static_cast<uint16_t>(width);
    cell.height = static_cast<uint16_t>(height);
    stored[(*index)++] = cell;
  };

  const TavWStringToChar animText(animID);
  if (const char* coordinatesText = textAttribute(cells, "coordinates")) {
    const TavWString coordinates(coordinatesText);
    const int32_t count = coordinates.countFields(',');
    // Whole groups of four only, as in the loop below: 10 fields count as 2 cells and the last 2
    // fields are ignored.
    if (mode == CutMode::kCount) return count > 0 ? static_cast<uint32_t>(count / 4) : 0;
    if (count % 4 != 0) {
      TAV_LOG_AT("WARNING: Number of coordinates specified for the cell in <Animation id=\"%s\"> is not a multiple of 4",
                 animText.c_str());
    }
    for (int32_t g = 0; g < count / 4; ++g) {
      int32_t x = coordinates.getField(4 * g, ',').toInt();
      int32_t y = coordinates.getField(4 * g + 1, ',').toInt();
      int32_t width = coordinates.getField(4 * g + 2, ',').toInt();
      int32_t height = coordinates.getField(4 * g + 3, ',').toInt();
      // Limits the cell to the image's right and bottom edges. In a sub-image 64 wide at ox = 128,
      // x = 60 and width = 10 give x = 188 and width = min(10, 64 - 60) = 4.
      x = std::min(x, iw - 1) + ox;
      y = std::min(y, ih - 1) + oy;
      width = std::min(width, iw - (x - ox));
      height = std::min(height, ih - (y - oy));
      emit(x, y, width, height);
    }
    return made;
  }

  const int32_t left = std::min(intAttribute(cells, "tableLeft", 0), iw - 1) + ox;
  const int32_t top = std::min(intAttribute(cells, "tableTop", 0), ih - 1) + oy;
  // The table shrinks to what is left of the image: with iw = 128, tableLeft = 32 and no
  // tableWidth, w is min(128, 96) = 96.
  const int32_t w = std::min(intAttribute(cells, "tableWidth", iw), iw - (left - ox));
  const int32_t h = std::min(intAttribute(cells, "tableHeight", ih), ih - (top - oy));
  const int32_t rows = static_cast<uint16_t>(intAttribute(cells, "tableRows", 1));
  const int32_t cols = static_cast<uint16_t>(intAttribute(cells, "tableCols", 1));
  // The sizes divide the table: a zero or negative one makes no cells, and neither do more rows
  // or columns than the table has pixels (cells of no size). So the cells of one image never
  // outnumber its pixels.
  if (rows <= 0 || cols <= 0 || w <= 0 || h <= 0 || cols > w || rows > h) {
    if (mode != CutMode::kCount) {
      TAV_LOG_AT("WARNING: 0 specified for table coordinates for cell in Animation \"%s\" - Skipping",
                 animText.c_str());
    }
    return 0;
  }
  if (mode == CutMode::kCount) return static_cast<uint32_t>(rows) * static_cast<uint32_t>(cols);
  // Whole pixels only, so a remainder stays unused at the right or bottom: a table 100 wide with 3
  // columns gives cells of 33 and leaves out the last pixel column.
  const int32_t cellWidth = w / cols, cellHeight = h / rows;
  // Each image cut by a table overwrites the values, so three images of 2 x 4 give 24 cells but a
  // table of 2 rows and 4 columns.
  if (mode == CutMode::kCreate) anim->setTable(static_cast<uint16_t>(rows), static_cast<uint16_t>(cols));
  // Cells run row by row: with 4 columns, row 1 and column 2 is the image's cell 6, counted from
  // 0. Reloading relies on this order too.
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) emit(left + c * cellWidth, top + r * cellHeight, cellWidth, cellHeight);
  }
  return made;
}
