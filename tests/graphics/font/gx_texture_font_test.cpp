// The engine's texture font against FTGL's own FTTextureFont: the same pixels for the same text
// (on the whole DejaVu Sans, some 6000 glyphs, and on the sample's cut-down face), while its glyph
// textures stay small pages that grow with the glyphs drawn, not with the face.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <FTGL/ftgl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxTextureFont.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Debian's whole DejaVu Sans, and the sample's cut-down copy.
const std::string& wholeSans() {
  static const std::string* bytes = new std::string(readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  return *bytes;
}
const std::string& sampleSans() {
  static const std::string* bytes = new std::string(readFile(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf"));
  return *bytes;
}

class TextureFontTest : public GraphicsFixture {
protected:
  // The pixels of the window's lower-left region after drawing the text in white at (x, y) (y up).
  static std::vector<unsigned char> draw(FTFont& font, const wchar_t* text, float x = 20.0f, float y = 300.0f) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glColor4f(1, 1, 1, 1);
    font.Render(text);
    glLoadIdentity();
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static size_t lit(const std::vector<unsigned char>& pixels) {
    size_t count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) count += pixels[i] != 0;
    return count;
  }
  static const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
  // The size of the texture bound now.
  static void boundSize(int& width, int& height) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  }
};

// Latin, Latin-1 and Extended-A, and (on the whole face) Greek and Cyrillic.
const wchar_t* const kLatin = L"Hamburgefonstiv WAVE y\u00e4\u00f6\u00fc\u00df \u00c5\u00c7\u0141\u017d\u0152 \u2014\u201e\u201c";
const wchar_t* const kWide = L"\u0391\u03b2\u03b3\u0394 \u0416\u0427\u0439\u044f \u0160\u010c";

TEST_F(TextureFontTest, TextLooksTheSameAsFTGLsTextureFont) {
  struct Case {
    const char* face;
    unsigned size;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"whole", 14, kLatin}, {"whole", 28, kWide}, {"whole", 72, L"Qjy\u00c5g"},
      {"sample", 20, kLatin}, {"sample", 47, L"\u0427\u0410\u0419\u041a\u0410 \u00df"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
    const std::string& face = std::string(c.face) == "whole" ? wholeSans() : sampleSans();
    FTTextureFont theirs(bytes(face), face.size());
    GxTextureFont ours(bytes(face), face.size());
    for (FTFont* f : {static_cast<FTFont*>(&theirs), static_cast<FTFont*>(&ours)}) {
      ASSERT_EQ(f->Error(), 0);
      ASSERT_TRUE(f->CharMap(ft_encoding_unicode));
      ASSERT_TRUE(f->FaceSize(c.size, 72));
    }
    const std::vector<unsigned char> want = draw(theirs, c.text);
    const std::vector<unsigned char> got = draw(ours, c.text);
    EXPECT_GT(lit(want), 20u * c.size) << "the text drew nothing";
    EXPECT_TRUE(want == got) << "lit pixels " << lit(want) << " against " << lit(got);
  }
}

// Glyphs enough for several pages: each page is bounded, only full pages make a new one, and the
// glyphs of the first page still draw as FTGL's do after the last page was made.
TEST_F(TextureFontTest, GlyphPagesAreBoundedAndGrowWithTheGlyphsDrawn) {
  const std::string& face = wholeSans();
  GxTextureFont ours(bytes(face), face.size());
  FTTextureFont theirs(bytes(face), face.size());
  for (FTFont* f : {static_cast<FTFont*>(&theirs), static_cast<FTFont*>(&ours)}) {
    ASSERT_TRUE(f->CharMap(ft_encoding_unicode));
    ASSERT_TRUE(f->FaceSize(72, 72));
  }
  EXPECT_EQ(ours.getPageCount(), 0u);
  ours.BBox("A");
  ASSERT_EQ(ours.getPageCount(), 1u);
  int width = 0, height = 0;
  boundSize(width, height);
  EXPECT_EQ(width, ours.getPageWidth());
  EXPECT_EQ(height, ours.getPageHeight());
  EXPECT_LE(width, GxTextureFont::kMaxPageSize);
  EXPECT_LE(height, GxTextureFont::kMaxPageSize);

  // The printable ASCII characters fit a few pages at 72 pixels.
  std::wstring ascii;
  for (wchar_t c = 32; c < 127; ++c) ascii += c;
  ours.BBox(ascii.c_str());
  const size_t asciiPages = ours.getPageCount();
  EXPECT_GE(asciiPages, 2u);
  EXPECT_LE(asciiPages * width * height, 4u * 1024 * 1024) << asciiPages << " pages";

  // 400 more glyphs: more pages, each of the same bounded size.
  std::wstring many;
  for (wchar_t c = 0x100; c < 0x180; ++c) many += c;
  for (wchar_t c = 0x391; c < 0x3ca; ++c) many += c;
  for (wchar_t c = 0x400; c < 0x4a0; ++c) many += c;
  ours.BBox(many.c_str());
  EXPECT_GT(ours.getPageCount(), asciiPages + 2);
  boundSize(width, height);
  EXPECT_EQ(width, ours.getPageWidth());
  EXPECT_EQ(height, ours.getPageHeight());
  EXPECT_TRUE(draw(theirs, L"Ab\u0100\u04a0\u0416") == draw(ours, L"Ab\u0100\u04a0\u0416"));

  // A new size drops the pages with the glyphs; text at the new size draws as FTGL's.
  ASSERT_TRUE(ours.FaceSize(18, 72));
  ASSERT_TRUE(theirs.FaceSize(18, 72));
  EXPECT_EQ(ours.getPageCount(), 0u);
  EXPECT_TRUE(draw(theirs, kLatin) == draw(ours, kLatin));
  EXPECT_EQ(ours.getPageCount(), 1u);
}

// The "texture" class of a font description makes the engine's texture font, and it stays one
// when the fonts are made again after a new OpenGL context.
TEST_F(TextureFontTest, TheTextureClassMakesTheBoundedFontAlsoWhenRebuilt) {
  auto file = std::make_shared<const std::vector<unsigned char>>(sampleSans().begin(),
                                                                 sampleSans().end());
  GxFont font(GxFont::kClassTexture, file, TavWString("DejaVuSans.ttf"));
  ASSERT_TRUE(font.isValid());
  ASSERT_TRUE(font.selectUnicode());
  font.setSize(30);
  EXPECT_NE(dynamic_cast<GxTextureFont*>(font.getData().font), nullptr);
  font.prepareGlyphs("Hello");
  font.rebuild();
  auto* rebuilt = dynamic_cast<GxTextureFont*>(font.getData().font);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(font.getData().size, 30);
  EXPECT_EQ(rebuilt->getPageCount(), 0u);
  font.prepareGlyphs("Hello");
  EXPECT_EQ(rebuilt->getPageCount(), 1u);
}

}  // namespace

namespace {

// After a new OpenGL context, the names of the old context's glyph pages mean the new context's
// textures (the image textures made again first): making the texture fonts again must leave
// those alone.
TEST_F(TextureFontTest, RebuildingAfterANewContextLeavesTheNewContextsTexturesAlone) {
  auto file = std::make_shared<const std::vector<unsigned char>>(sampleSans().begin(), sampleSans().end());
  GxFont font(GxFont::kClassTexture, file, TavWString("DejaVuSans.ttf"));
  ASSERT_TRUE(font.selectUnicode());
  font.setSize(72);
  std::string ascii;
  for (char c = 32; c < 127; ++c) ascii += c;
  font.prepareGlyphs(ascii.c_str());
  ASSERT_GE(dynamic_cast<GxTextureFont*>(font.getData().font)->getPageCount(), 1u);
  GLint lastPage = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastPage);
  ASSERT_GT(lastPage, 0);

  ASSERT_TRUE(reopenWindow());
  // The new context's textures, as many as the old pages' names reach.
  std::vector<GLuint> textures(static_cast<size_t>(lastPage) + 2);
  glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
  const unsigned char white[4] = {255, 255, 255, 255};
  for (GLuint name : textures) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  }
  font.rebuild();
  for (GLuint name : textures) EXPECT_TRUE(glIsTexture(name)) << "texture " << name << " was deleted";
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());

  // The rebuilt font draws in the new context.
  std::vector<unsigned char> pixels = draw(*font.getData().font, L"Hello");
  EXPECT_GT(lit(pixels), 500u);
}

}  // namespace
