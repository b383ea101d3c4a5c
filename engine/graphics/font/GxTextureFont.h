#pragma once
// The texture font the engine makes for the "texture" class: an FTGL FTTextureFont whose glyph
// textures grow with the glyphs it has drawn, not with the face.
//
// FTTextureFont sizes each glyph texture to hold every glyph of the face at once (capped only by
// the driver's largest texture, 16384 pixels on Mesa): a face of a few thousand glyphs costs
// tens of MB per font and size, all cleared when the first glyph is made. This class keeps its
// glyphs in pages of a bounded size (kMaxPageSize at most on a side) and opens a page only when
// the last one is full. The glyphs are FTGL's own FTTextureGlyph, rendered and drawn exactly as
// FTTextureFont's are (alpha textures, linear filtering, 3 pixels of clear padding around each
// glyph), so text looks the same.
//
// Pages belong to the OpenGL context they were made in; a new face size drops them with the
// glyphs (FTGL makes the glyphs again at the new size). Once that context is gone its names mean
// other textures in the new one: forgetPages, before the font is deleted, keeps them from being
// deleted there.
#include <FTGL/ftgl.h>

#include <cstddef>
#include <vector>

class GxTextureFont : public FTTextureFont {
public:
  // The largest side of a glyph page, and the clear border kept around each glyph.
  static constexpr int kMaxPageSize = 1024;
  static constexpr int kPadding = 3;

  GxTextureFont(const unsigned char* bytes, size_t size);
  ~GxTextureFont() override;
  GxTextureFont(const GxTextureFont&) = delete;
  GxTextureFont& operator=(const GxTextureFont&) = delete;

  bool FaceSize(const unsigned int size, const unsigned int res = 72) override;
  using FTFont::FaceSize;

  // Forgets the pages without deleting them: their context is gone. The glyphs made on them
  // must not be drawn any more (the font is about to be deleted and made again).
  void forgetPages();

  // The glyph pages made so far, and their size in pixels (0 before the first).
  size_t getPageCount() const { return m_pages.size(); }
  int getPageWidth() const { return m_iPageWidth; }
  int getPageHeight() const { return m_iPageHeight; }

protected:
  FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
  // A cleared alpha texture of the page size; its OpenGL name.
  unsigned int createPage();
  void deletePages();

  std::vector<unsigned int> m_pages;  // OpenGL texture names, the last one being filled
  int m_iPageWidth = 0;
  int m_iPageHeight = 0;
  int m_iCellWidth = 0;   // the face's box at the size: room a glyph may need
  int m_iCellHeight = 0;
  int m_iX = 0;           // where the next glyph goes in the last page
  int m_iY = 0;
};
