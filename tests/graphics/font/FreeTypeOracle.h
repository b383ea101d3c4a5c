#pragma once
// FreeType's own numbers for a face at a pixel size, loaded as FTGL loads glyphs (unhinted), to
// check the engine's font measures against. FTGL 2.4 reads the kerning of pairs of glyphs both
// below index 128 from a table it fills when the face opens, before any size is set, so those
// pairs (DejaVu's "Wa", "av" ...) come out unkerned; other pairs get FreeType's unfitted
// kerning. The runs here do the same.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <string>

class FreeTypeOracle {
public:
  FreeTypeOracle(const std::string& bytes, unsigned size) {
    ok = FT_Init_FreeType(&m_library) == 0 &&
         FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                            static_cast<FT_Long>(bytes.size()), 0, &m_face) == 0 &&
         FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) == 0 && FT_Set_Char_Size(m_face, 0, size * 64, 72, 72) == 0;
  }
  ~FreeTypeOracle() {
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
  }
  FreeTypeOracle(const FreeTypeOracle&) = delete;
  FreeTypeOracle& operator=(const FreeTypeOracle&) = delete;

  float ascender() const { return m_face->size->metrics.ascender / 64.0f; }
  float descender() const { return m_face->size->metrics.descender / 64.0f; }
  // FTGL's line height is the height of the face's bounding box at the size, not the face's own
  // line spacing.
  float lineHeight() const {
    return static_cast<float>(m_face->bbox.yMax - m_face->bbox.yMin) * m_face->size->metrics.y_ppem /
           m_face->units_per_EM;
  }
  bool hasGlyph(char32_t c) const { return FT_Get_Char_Index(m_face, c) != 0; }

  // The advance of the text and the box of its outlines, pen moved by each glyph's advance and
  // the kerning FTGL applies.
  struct Run {
    float advance = 0, lowerX = 0, lowerY = 0, upperX = 0, upperY = 0;
  };
  Run run(const std::u32string& text) const {
    Run r;
    bool first = true;
    float pen = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
      const FT_UInt index = FT_Get_Char_Index(m_face, c);
      if (previous && index && FT_HAS_KERNING(m_face) && (previous >= 128 || index >= 128)) {
        FT_Vector kern;
        if (FT_Get_Kerning(m_face, previous, index, FT_KERNING_UNFITTED, &kern) == 0) pen += kern.x / 64.0f;
      }
      if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) continue;
      FT_BBox box;
      FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
      const float x0 = pen + box.xMin / 64.0f, x1 = pen + box.xMax / 64.0f;
      const float y0 = box.yMin / 64.0f, y1 = box.yMax / 64.0f;
      if (first) {
        r.lowerX = x0, r.upperX = x1, r.lowerY = y0, r.upperY = y1;
        first = false;
      } else {
        r.lowerX = std::min(r.lowerX, x0), r.upperX = std::max(r.upperX, x1);
        r.lowerY = std::min(r.lowerY, y0), r.upperY = std::max(r.upperY, y1);
      }
      pen += m_face->glyph->advance.x / 64.0f;
      previous = index;
    }
    r.advance = pen;
    return r;
  }

  bool ok = false;

private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};
