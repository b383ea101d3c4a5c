#include <GL/glew.h>

#include "engine/graphics/font/GxTextureFont.h"

#include <algorithm>
#include <vector>

namespace {

// Pages are at least this big on a side, and hold at least this many glyph cells per row and
// rows of cells: a few pages for the glyphs of a language's texts.
constexpr int kMinPageSize = 64;
constexpr int kCellsPerRow = 16;
constexpr int kRowsPerPage = 4;

int nextPowerOfTwo(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

// The face's box at the current size, rounded: what FTGL's texture font keeps room for per
// glyph (its largest glyph fits).
void faceCell(FT_Face face, int& width, int& height) {
  width = height = 0;
  if (!face || !face->size) return;
  if (FT_IS_SCALABLE(face) && face->units_per_EM != 0) {
    const float xScale = static_cast<float>(face->size->metrics.x_ppem) / static_cast<float>(face->units_per_EM);
    const float yScale = static_cast<float>(face->size->metrics.y_ppem) / static_cast<float>(face->units_per_EM);
    width = static_cast<int>(static_cast<float>(face->bbox.xMax - face->bbox.xMin) * xScale + 0.5f);
    height = static_cast<int>(static_cast<float>(face->bbox.yMax - face->bbox.yMin) * yScale + 0.5f);
  } else {
    width = static_cast<int>(face->size->metrics.max_advance / 64);
    height = static_cast<int>(face->size->metrics.height / 64);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

}  // namespace

GxTextureFont::GxTextureFont(const unsigned char* bytes, size_t size) : FTTextureFont(bytes, size) {}

GxTextureFont::~GxTextureFont() { deletePages(); }

bool GxTextureFont::FaceSize(const unsigned int size, const unsigned int res) {
  // FTGL drops the glyphs of the old size; their pages go with them.
  const bool done = FTFont::FaceSize(size, res);
  if (done) deletePages();
  return done;
}

void GxTextureFont::deletePages() {
  if (!m_pages.empty()) glDeleteTextures(static_cast<GLsizei>(m_pages.size()), m_pages.data());
  forgetPages();
}

void GxTextureFont::forgetPages() {
  m_pages.clear();
  m_iPageWidth = m_iPageHeight = 0;
  m_iX = m_iY = 0;
}

unsigned int GxTextureFont::createPage() {
  const std::vector<unsigned char> clear(static_cast<size_t>(m_iPageWidth) * static_cast<size_t>(m_iPageHeight), 0);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_iPageWidth, m_iPageHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, clear.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  m_pages.push_back(name);
  return name;
}

FTGlyph* GxTextureFont::MakeGlyph(FT_GlyphSlot slot) {
  if (!slot) return nullptr;
  if (m_pages.empty()) {
    faceCell(slot->face, m_iCellWidth, m_iCellHeight);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const int limit = std::max<int>(largest, kMinPageSize);
    // A page holds at least one cell, however big the size.
    const int bound = std::min(limit, std::max(kMaxPageSize, nextPowerOfTwo(std::max(m_iCellWidth, m_iCellHeight) + 2 * kPadding)));
    m_iPageWidth = std::min(bound, std::max(kMinPageSize, nextPowerOfTwo(kCellsPerRow * m_iCellWidth + 2 * kPadding)));
    m_iPageHeight =
        std::min(bound, std::max(kMinPageSize, nextPowerOfTwo(kRowsPerPage * (m_iCellHeight + kPadding) + kPadding)));
    createPage();
    m_iX = m_iY = kPadding;
  }
  // The next row when the cell does not fit beside the last glyph; the next page when the row
  // does not fit below the last one. Rows keep the padding between them too.
  if (m_iX > m_iPageWidth - m_iCellWidth) {
    m_iX = kPadding;
    m_iY += m_iCellHeight + kPadding;
    if (m_iY > m_iPageHeight - m_iCellHeight) {
      createPage();
      m_iY = kPadding;
    }
  }
  FTTextureGlyph* glyph = new FTTextureGlyph(slot, static_cast<int>(m_pages.back()), m_iX, m_iY, m_iPageWidth, m_iPageHeight);
  const FTBBox box = glyph->BBox();
  m_iX += static_cast<int>(box.Upper().Xf() - box.Lower().Xf() + kPadding + 0.5f);
  return glyph;
}
