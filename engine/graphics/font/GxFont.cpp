/*
 * Wraps an FTGL font built from a font file held in memory. createFTFont picks the FTGL class for
 * both the constructor and rebuild, and the file bytes stay in m_data so that rebuild can make the
 * font again. A new font object has no size until setSize succeeds. The measuring methods give
 * zeros when there is no font object.
 */
#include <GL/glew.h>

#include "engine/graphics/font/GxFont.h"

#include <FTGL/ftgl.h>

#include <cstring>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/graphics/font/GxTextureFont.h"
#include "engine/graphics/font/WideText.h"

namespace {

// At 72 dots per inch a point is a pixel: the face size is the pixel size.
constexpr unsigned int kFaceResolution = 72;

// classFromName returns an index into this table as the font class, so the order must match the
// class constants: "texture" is entry 5.
const char* const kClassNames[GxFont::kClassCount] = {"bitmap",  "pixmap",  "outline", "polygon",
                                                       "extrude", "texture", "buffer"};

}  // namespace

GxFont::GxFont(int32_t fontClass, const Bytes& bytes, const TavWString& fileName) {
  m_data.fontClass = fontClass;
  m_data.fileBytes = bytes;
  m_data.fileName = fileName;
  if (bytes && !bytes->empty()) m_data.font = createFTFont(fontClass, bytes->data(), bytes->size());
}

// The bytes in m_data are let go after this body has run, so the font, which reads from them, goes
// first.
GxFont::~GxFont() { delete m_data.font; }

FTFont* GxFont::createFTFont(int32_t fontClass, const unsigned char* bytes, size_t size) {
  SetHeap heap(kHeapGraphics);
  switch (fontClass) {
    case kClassBitmap: return new (std::nothrow) FTBitmapFont(bytes, size);
    case kClassPixmap: return new (std::nothrow) FTPixmapFont(bytes, size);
    case kClassOutline: return new (std::nothrow) FTOutlineFont(bytes, size);
    case kClassPolygon: return new (std::nothrow) FTPolygonFont(bytes, size);
    case kClassExtrude: return new (std::nothrow) FTExtrudeFont(bytes, size);
    case kClassTexture: return new (std::nothrow) GxTextureFont(bytes, size);
    case kClassBuffer: return new (std::nothrow) FTBufferFont(bytes, size);
    default: return nullptr;
  }
}

// Matching is case-sensitive; a null or unknown name gives the polygon class.
int32_t GxFont::classFromName(const char* name) {
  if (!name) return kClassPolygon;
  for (int32_t i = 0; i < kClassCount; ++i) {
    if (std::strcmp(name, kClassNames[i]) == 0) return i;
  }
  return kClassPolygon;
}

// A font object can exist although FTGL could not open the bytes, so the error code is checked as
// well as the pointer.
bool GxFont::isValid() const { return m_data.font && m_data.font->Error() == 0; }

bool GxFont::selectUnicode() { return m_data.font && m_data.font->CharMap(ft_encoding_unicode); }

// A new size that is refused, zero or less included, is logged and the previous size stays in
// force.
void GxFont::setSize(int32_t size) {
  if (size == m_data.size || !m_data.font) return;
  if (size > 0 && m_data.font->FaceSize(static_cast<unsigned int>(size), kFaceResolution)) {
    m_data.size = size;
    return;
  }
  TAV_LOG_AT("Failed to set font size to %d", size);
}

void GxFont::rebuild() {
  // The old context's glyph pages went with it; their names may be the new context's textures.
  if (auto* texture = dynamic_cast<GxTextureFont*>(m_data.font)) texture->forgetPages();
  delete m_data.font;
  m_data.font = nullptr;
  if (!m_data.fileBytes || m_data.fileBytes->empty()) return;
  m_data.font = createFTFont(m_data.fontClass, m_data.fileBytes->data(), m_data.fileBytes->size());
  if (!m_data.font) return;
  selectUnicode();
  const int32_t size = m_data.size;
  // Zeroed so that setSize does not take its early return: with 24 still stored, asking for 24
  // would leave the new font unsized.
  m_data.size = 0;
  setSize(size);
}

float GxFont::getAscender() const { return m_data.font ? m_data.font->Ascender() : 0.0f; }
float GxFont::getDescender() const { return m_data.font ? m_data.font->Descender() : 0.0f; }
float GxFont::getLineHeight() const { return m_data.font ? m_data.font->LineHeight() : 0.0f; }

float GxFont::getAdvance(const TavWString& text) const {
  if (!m_data.font) return 0.0f;
  const std::wstring wide = toWideText(text);
  return m_data.font->Advance(wide.c_str(), -1, FTPoint());
}

float GxFont::getCharAdvance(uint32_t character) const {
  if (!m_data.font) return 0.0f;
  const wchar_t wide[2] = {static_cast<wchar_t>(character), 0};
  return m_data.font->Advance(wide, -1, FTPoint());
}

void GxFont::getBBox(const TavWString& text, float& lowerX, float& lowerY, float& upperX, float& upperY) const {
  lowerX = lowerY = upperX = upperY = 0.0f;
  if (!m_data.font) return;
  const std::wstring wide = toWideText(text);
  const FTBBox box = m_data.font->BBox(wide.c_str(), -1, FTPoint(), FTPoint());
  lowerX = box.Lower().Xf();
  lowerY = box.Lower().Yf();
  upperX = box.Upper().Xf();
  upperY = box.Upper().Yf();
}

// Measures only for the side effect: FTGL loads each glyph it measures, so the glyphs are ready
// before the text is drawn.
void GxFont::prepareGlyphs(const char* utf8) const {
  if (!m_data.font || !utf8) return;
  (void)m_data.font->BBox(utf8, -1, FTPoint(), FTPoint());
}
