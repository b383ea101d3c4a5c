#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/text/TavWString.h"

class FTFont;
class FTBBox;

// One loaded font: an FTGL font object of one of seven rendering classes, built from TrueType
// bytes in memory at a face size in pixels (points at 72 dots per inch).
//
// FreeType reads glyphs from the font's bytes for as long as the face lives, so the font holds
// its own reference to them: unloading the data resource the bytes came from (its level going,
// a package reloaded) cannot pull them from under a font that still draws.
class GxFont {
public:
  // The rendering classes, numbered as the font XML's "class" names them.
  enum Class : int32_t {
    kClassBitmap = 0,
    kClassPixmap = 1,
    kClassOutline = 2,
    kClassPolygon = 3,
    kClassExtrude = 4,
    kClassTexture = 5,
    kClassBuffer = 6,
  };
  static constexpr int32_t kClassCount = 7;

  using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

  struct Data {
    FTFont* font = nullptr;   // owned; null when FTGL could not read the bytes
    Bytes fileBytes;          // the TrueType file, shared by the fonts made from it
    TavWString fileName;      // ResID of the file, for log lines
    int32_t size = 0;         // face size last set successfully (0 before the first)
    int32_t fontClass = kClassPolygon;
  };

  // An FTGL font of the class from the bytes, with the Unicode character map selected. Null
  // when the class is out of range or there are no bytes.
  GxFont(int32_t fontClass, const Bytes& bytes, const TavWString& fileName);
  ~GxFont();
  GxFont(const GxFont&) = delete;
  GxFont& operator=(const GxFont&) = delete;

  Data& getData() { return m_data; }
  const Data& getData() const { return m_data; }
  FTFont* getFTFont() const { return m_data.font; }
  int32_t getClass() const { return m_data.fontClass; }
  int32_t getSize() const { return m_data.size; }

  // Whether FTGL read the bytes into a font.
  bool isValid() const;
  // Selects the Unicode character map; false when the face has none.
  bool selectUnicode();
  // Face size (size, 72): nothing when equal to the stored size or without a font; on failure
  // logs "Failed to set font size to %d" and keeps the old size.
  void setSize(int32_t size);
  // Deletes the FTGL font and makes a new one of the same class from the same bytes, at the
  // same size (the texture class's glyph textures belong to the OpenGL context they were made
  // in, which is gone by then: they are forgotten, not deleted, so that the new context's
  // textures of the same names stay).
  void rebuild();

  // Metrics for the UI's own layout, in pixels (0 without a font).
  float getAscender() const;
  float getDescender() const;
  float getLineHeight() const;
  // Advance of the whole text, or of one character (UTF-32).
  float getAdvance(const TavWString& text) const;
  float getCharAdvance(uint32_t character) const;
  // The bounding box of the whole text at the origin, y up as FreeType counts: lower (x, y) and
  // upper (x, y). All 0 without a font or for an empty text.
  void getBBox(const TavWString& text, float& lowerX, float& lowerY, float& upperX, float& upperY) const;
  // Has FreeType load and FTGL prepare the glyphs of a UTF-8 text ahead of their first use.
  void prepareGlyphs(const char* utf8) const;

  // Creates the FTGL font object of a class (on the graphics heap), or null for a class out of
  // range.
  static FTFont* createFTFont(int32_t fontClass, const unsigned char* bytes, size_t size);
  // The class index of a class name ("bitmap" ... "buffer", exact case); polygon otherwise.
  static int32_t classFromName(const char* name);

private:
  Data m_data;
};
