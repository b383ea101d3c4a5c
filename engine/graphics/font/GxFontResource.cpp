/*
 * Turns XML font descriptions into ready fonts and answers lookups across the descriptions alive.
 * Construction puts a resource in one process-wide list and destruction takes it out; the static
 * lookups and the texture rebuild walk that list, so the resource constructed earlier wins when
 * two hold the same id. postLoad does the building: it checks the elements in document order,
 * shares one copy of the bytes among fonts of one file and leaves notes on skipped elements.
 * findFailedFont reads those notes later, so that a caller can name the file behind a font that is
 * not there.
 */
#include "engine/graphics/font/GxFontResource.h"

#include <FTGL/ftgl.h>
#include <tinyxml.h>

#include <memory>
#include <new>
#include <string>

#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/font/GxFont.h"

namespace {

// Created on first use and not destroyed at exit, so a resource that is itself destroyed late can
// still take itself out of the list.
TavList<GxFontResource*>& liveFontResources() {
  static TavList<GxFontResource*>* resources = new TavList<GxFontResource*>();  // to the end of the process
  return *resources;
}

// TinyXML returns null for an absent attribute, so absent and empty attributes are treated alike
// wherever this is used.
bool hasText(const char* text) { return text && *text; }

// Whether the file lies in a resource folder (the language folder first, as a package load
// looks) and is empty: a package load skips an empty file, so no resource of it exists.
bool isEmptyDataFile(const TavWString& fileName) {
  ResourceManager* manager = ResourceManager::getInstance();
  const TavWString roots[] = {manager->getLanguagePath(), manager->getAlternatePath(), TavWString()};
  for (size_t i = 0; i < sizeof roots / sizeof roots[0]; ++i) {
    // An empty language or alternate path is passed over. The last entry is exempt from that test,
    // so the name is also tried as it stands.
    if (i + 1 < sizeof roots / sizeof roots[0] && roots[i].isEmptyString()) continue;
    IOFile file;
    // The first root where the file opens decides; a file of the same name in a later root is not
    // looked at.
    if (file.open(roots[i] + fileName, kFileModeRead)) return file.getSize() == 0;
  }
  return false;
}

// The bytes of a TrueType data resource, shared by every font this load makes from it.
GxFont::Bytes fileBytes(const DataResource* file) {
  const unsigned char* data = static_cast<const unsigned char*>(file->getData());
  // Without bytes the GxFont made from this result has no FTGL font, and postLoad drops it at its
  // isValid test.
  if (!data || file->getDataSize() == 0) return nullptr;
  return std::make_shared<const std::vector<unsigned char>>(data, data + file->getDataSize());
}

}  // namespace

GxFontResource::GxFontResource() : m_pFontData(nullptr), m_szUnreadableCause(nullptr) {
  SetHeap heap(kHeapGeneral);
  // A failed allocation leaves the map null while the resource is still listed, which is why
  // getFont, postLoad and rebuildTextureFonts test the pointer first.
  m_pFontData = new (std::nothrow) FontMap();
  liveFontResources().pushBack(this);
}

GxFontResource::~GxFontResource() {
  // Leaves the list before the fonts go, so that findFont cannot reach a map that is being
  // emptied.
  liveFontResources().remove(this);
  if (!m_pFontData) {
    TAV_ASSERT_MSG(false, "m_pFontData is NULL in destructor");
    return;
  }
  m_pFontData->deleteAll();
  delete m_pFontData;
}

void GxFontResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("font"));
}

const TavList<GxFontResource*>& GxFontResource::getFontResources() { return liveFontResources(); }

void GxFontResource::noteFailedFont(const TavWString& id, const TavWString& file, const char* cause) {
  SetHeap heap(kHeapGeneral);
  // The cause is kept as a bare pointer and handed out again by findFailedFont, so it has to be
  // text that outlives the resource, such as a literal.
  m_failedFonts.add(FailedFont{id, file, cause});
}

bool GxFontResource::findFailedFont(const TavWString& id, TavWString& file, const char*& cause) {
  // An existing font of the id in any listed resource outweighs every note: a description that
  // skipped the id does no harm if another one supplied it.
  if (id.isEmptyString() || findFont(id)) return false;
  const TavList<GxFontResource*>& resources = liveFontResources();
  // A skipped element of that id, in the order findFont looks.
  for (auto* node = resources.begin(); node != resources.end(); node = resources.next(node)) {
    const TavArray<FailedFont>& failed = node->value->m_failedFonts;
    for (uint32_t i = 0; i < failed.size(); ++i) {
      if (failed[i].id == id) {
        file = failed[i].file;
        cause = failed[i].cause;
        return true;
      }
    }
  }
  // Else a description that gave no fonts at all.
  for (auto* node = resources.begin(); node != resources.end(); node = resources.next(node)) {
    if (node->value->m_szUnreadableCause) {
      file = node->value->getResID();
      cause = node->value->m_szUnreadableCause;
      return true;
    }
  }
  return false;
}

GxFont* GxFontResource::getFont(const TavWString& id) const {
  if (!m_pFontData) return nullptr;
  FontMap::Node* node = m_pFontData->find(id);
  return node == m_pFontData->end() ? nullptr : node->value;
}

int32_t GxFontResource::readFontSize(const char* text) {
  if (!hasText(text)) return 10;
  // As stringToInt reads it (one optional sign, then digits up to the first other character),
  // except that a digit run past the bound stays past it instead of wrapping.
  const char* c = text;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  int32_t size = 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    // Testing before multiplying keeps the value at or below 512 * 10 + 9 = 5129, so it cannot
    // overflow. "99999" stops growing at 999 and becomes 513 below; "-99999" becomes -513.
    // postLoad rejects both.
    if (size <= kMaxFontSize) size = size * 10 + (*c - '0');
  }
  if (size > kMaxFontSize) size = kMaxFontSize + 1;
  return negative ? -size : size;
}

void GxFontResource::postLoad() {
  // Copied into a std::string because the converter is a temporary that is gone at the end of this
  // statement.
  const std::string path = TavWStringToChar(getResID()).c_str();
  const TiXmlDocument* document = getDocument();
  // Notes of an earlier load are dropped first, so findFailedFont reports on the latest one only.
  m_failedFonts.clear();
  m_szUnreadableCause = nullptr;
  // A description cut short may hold some of its fonts; the others are not named anywhere.
  if (document && document->Error()) m_szUnreadableCause = "does not parse";
  TiXmlElement* fonts = getElement(TavWString("Fonts"), TavWString());
  if (!fonts || !m_pFontData) {
    TAV_LOG_AT("No <Fonts element found in \"%s\"", path.c_str());
    // A parse error noted above is kept, since it explains the missing element better.
    if (!m_szUnreadableCause) m_szUnreadableCause = "holds no \"Fonts\" element";
    XmlResource::unload();
    return;
  }
  ResourceManager* manager = ResourceManager::getInstance();
  // The files named so far, so that fonts of one file share its bytes.
  TavMap<GxFont::Bytes*, TavWString> shared;
  for (TiXmlElement* element = fonts->FirstChildElement("Font"); element;
       element = element->NextSiblingElement("Font")) {
    const char* idText = element->Attribute("id");
    // Failures are looked up by id, so an element without one can only be logged.
    if (!hasText(idText)) {
      TAV_LOG_AT("ERROR: No id specified for the Font in \"%s\"", path.c_str());
      continue;
    }
    const TavWString id(idText);
    // The first element of an id wins. No failure is noted, because the id does have a font.
    if (getFont(id)) {
      TAV_LOG_AT("ERROR: Font with id=\"%s\" already exists in \"%s\" - Skipped", idText, path.c_str());
      continue;
    }
    const char* fileText = element->Attribute("file");
    if (!hasText(fileText)) {
      TAV_LOG_AT("ERROR: No file specified for the Font %s in %s", idText, path.c_str());
      noteFailedFont(id, getResID(), "names no file for its font");
      continue;
    }
    const TavWString fileName(fileText);
    // Names from data resolve below the data roots only.
    DataResource* file = isSafeDataName(fileName) ? dynamic_cast<DataResource*>(manager->getResource(fileName))
                                                  : nullptr;
    if (!file) {
      // The name is tested again so that one refused above is not opened on disk either; it is
      // reported as not found. A resource that is not a DataResource also ends up here, through
      // the null from the cast.
      if (isSafeDataName(fileName) && isEmptyDataFile(fileName)) {
        TAV_LOG_AT("ERROR: The file \"%s\" specified for the Font %s in %s is an empty font file", fileText, idText,
                   path.c_str());
        noteFailedFont(id, fileName, "is an empty font file");
      } else {
        TAV_LOG_AT("ERROR: Unable to find the file \"%s\" specified for the Font %s in %s", fileText, idText,
                   path.c_str());
        noteFailedFont(id, fileName, "cannot be found");
      }
      continue;
    }
    // The normalised name is the key, so different spellings that normalise to the same ResID
    // share one copy of the bytes.
    const TavWString key = ResourceManager::normaliseResID(fileName);
    TavMap<GxFont::Bytes*, TavWString>::Node* known = shared.find(key);
    GxFont::Bytes bytes;
    if (known != shared.end()) {
      bytes = *known->value;
    } else {
      bytes = fileBytes(file);
      shared.insert(new GxFont::Bytes(bytes), key);
    }

    const char* sizeText = element->Attribute("size");
    const int32_t size = readFontSize(sizeText);
    // The text is never null in this log line: an absent size reads as 10, which is in range.
    if (size < 1 || size > kMaxFontSize) {
      TAV_LOG_AT("ERROR: Font size \"%s\" of the Font %s in %s is not from 1 to %d - Skipped", sizeText, idText,
                 path.c_str(), kMaxFontSize);
      noteFailedFont(id, getResID(), "gives a font size out of range");
      continue;
    }
    const int32_t fontClass = GxFont::classFromName(element->Attribute("class"));
    GxFont* font = new (std::nothrow) GxFont(fontClass, bytes, fileName);
    // Running out of memory ends the loop but not the method: the fonts made so far stay, and the
    // clean-up below still runs.
    if (!font) break;
    // Until the insert at the end of the loop body the font belongs to this iteration, so a
    // rejected one has to be deleted here.
    if (!font->isValid()) {
      TAV_LOG_AT("ERROR: Failed to read font file %s", fileText);
      noteFailedFont(id, fileName, "cannot be read as a TrueType font");
      delete font;
      continue;
    }
    // A face without a Unicode map is logged but still kept as a font.
    if (!font->selectUnicode()) TAV_LOG_AT("ERROR: Failed to set enconding for font %s", fileText);
    font->setSize(size);

    FTFont* ft = font->getFTFont();
    if (fontClass == GxFont::kClassOutline || fontClass == GxFont::kClassPolygon ||
        fontClass == GxFont::kClassExtrude) {
      const char* outset = element->Attribute("outset");
      if (hasText(outset)) ft->Outset(stringToFloat(outset));
    }
    if (fontClass == GxFont::kClassExtrude) {
      const char* depth = element->Attribute("depth");
      ft->Depth(hasText(depth) ? stringToFloat(depth) : 0.0f);
      const char* front = element->Attribute("frontOutset");
      const char* back = element->Attribute("backOutset");
      // Both values go in one call, so frontOutset="2" alone gives Outset(2, 0). With neither
      // attribute the call is left out and FTGL's own values stand.
      if (hasText(front) || hasText(back)) {
        ft->Outset(hasText(front) ? stringToFloat(front) : 0.0f, hasText(back) ? stringToFloat(back) : 0.0f);
      }
    }
    m_pFontData->insert(font, id);
  }
  // Frees only the shared pointers held by this map; fonts built from the bytes hold their own
  // references.
  shared.deleteAll();
  // The document and the file's text are no longer needed; the fonts stay.
  XmlResource::unload();
}

GxFont* GxFontResource::findFont(const TavWString& id, const char* characters) {
  const TavList<GxFontResource*>& resources = liveFontResources();
  // Preparation has its own pass because the lookup below returns at the first match and would
  // miss fonts of the same id in later resources.
  if (characters) {
    for (auto* node = resources.begin(); node != resources.end(); node = resources.next(node)) {
      if (GxFont* font = node->value->getFont(id)) font->prepareGlyphs(characters);
    }
  }
  for (auto* node = resources.begin(); node != resources.end(); node = resources.next(node)) {
    if (GxFont* font = node->value->getFont(id)) return font;
  }
  return nullptr;
}

void GxFontResource::rebuildTextureFonts() {
  const TavList<GxFontResource*>& resources = liveFontResources();
  for (auto* node = resources.begin(); node != resources.end(); node = resources.next(node)) {
    if (!node->value->m_pFontData) continue;
    FontMap& fonts = *node->value->m_pFontData;
    for (FontMap::Node* entry = fonts.begin(); entry != fonts.end(); entry = fonts.next(entry)) {
      // The FTGL font is replaced inside the same GxFont, so GxFont pointers from findFont stay
      // good, while an FTFont pointer taken earlier does not.
      if (entry->value->getClass() == GxFont::kClassTexture) entry->value->rebuild();
    }
  }
}
