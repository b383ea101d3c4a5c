// Font resources: the font XML's classes, sizes and defaults, bad elements logged and skipped,
// fonts found by id across resources, the fonts' measures against FreeType's own, the bytes a
// font keeps after its data resource goes, and texture fonts made anew.
#include "engine/graphics/font/GxFontResource.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include "engine/graphics/font/WideText.h"
#include "tests/graphics/font/FontFixture.h"
#include "tests/graphics/font/FreeTypeOracle.h"
#include "tests/support/LogCapture.h"

namespace {

using FontResourceTest = FontFixture;

// The attributes go in as they are, so callers write the quotes themselves and can leave an
// attribute out or make it empty.
std::string font(const std::string& attributes) { return "<Font " + attributes + "/>"; }

// All cases go into one font description, with the ids f0, f1 and so on taken from the row number,
// so the second loop finds each font by the same index.
TEST_F(FontResourceTest, ClassAndSizeComeFromTheAttributesWithPolygonAndTenAsDefaults) {
  struct Case {
    const char* attributes;
    int32_t fontClass;
    int32_t size;
  };
  // The row order matters: the casts at the end of the test name f4 (extrude), f5 (texture) and f9
  // (the upper-case "TEXTURE") by number. A row inserted before those shifts them, so new rows
  // belong at the end.
  const Case cases[] = {
      {"class=\"bitmap\" size=\"12\"", GxFont::kClassBitmap, 12},
      {"class=\"pixmap\" size=\"13\"", GxFont::kClassPixmap, 13},
      {"class=\"outline\" size=\"14\" outset=\"1.5\"", GxFont::kClassOutline, 14},
      {"class=\"polygon\" size=\"15\"", GxFont::kClassPolygon, 15},
      {"class=\"extrude\" size=\"16\" depth=\"3\" backOutset=\"1\"", GxFont::kClassExtrude, 16},
      {"class=\"texture\" size=\"17\"", GxFont::kClassTexture, 17},
      {"class=\"buffer\" size=\"18\"", GxFont::kClassBuffer, 18},
      {"", GxFont::kClassPolygon, 10},                      // neither class nor size
      {"class=\"\" size=\"\"", GxFont::kClassPolygon, 10},  // both empty
      {"class=\"TEXTURE\"", GxFont::kClassPolygon, 10},     // names are exact-case
      {"class=\"sprite\" size=\"9\"", GxFont::kClassPolygon, 9},
  };
  std::string elements;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    elements += font("id=\"f" + std::to_string(i) + "\" file=\"" + kSans + "\" " + cases[i].attributes);
  }
  GxFontResource* fonts = loadFonts("Set", elements);
  ASSERT_NE(fonts, nullptr);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].attributes);
    GxFont* f = fonts->getFont(TavWString(("f" + std::to_string(i)).c_str()));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->getFTFont(), nullptr);
    EXPECT_EQ(f->getClass(), cases[i].fontClass);
    EXPECT_EQ(f->getSize(), cases[i].size);
    // The size is asked from FTGL as well as from GxFont, which shows that it reached the face and
    // was not just stored.
    EXPECT_EQ(f->getFTFont()->FaceSize(), static_cast<unsigned>(cases[i].size));
    EXPECT_EQ(f->getFTFont()->Error(), 0);
  }
  // The class decides the FTGL class.
  EXPECT_NE(dynamic_cast<FTTextureFont*>(fonts->getFont(TavWString("f5"))->getFTFont()), nullptr);
  // f9 asked for "TEXTURE", so a polygon font here shows that the fallback also decides the FTGL
  // object and not only the class number.
  EXPECT_NE(dynamic_cast<FTPolygonFont*>(fonts->getFont(TavWString("f9"))->getFTFont()), nullptr);
  EXPECT_NE(dynamic_cast<FTExtrudeFont*>(fonts->getFont(TavWString("f4"))->getFTFont()), nullptr);
}

TEST_F(FontResourceTest, BadElementsAreLoggedAndSkippedAndTheRestLoads) {
  // This file must exist and be loaded as a package before the description is read. The "broken"
  // font then fails when its bytes are opened as a face, not earlier as a missing file, and gets
  // its own log line.
  data.write("Bad/broken.ttf", "not a TrueType file at all");
  // This is a good face one level above the "Set" folder. The "climbing" font is therefore refused
  // for its path, not for its contents.
  data.write("Outside.ttf", sansBytes());
  resources->loadPackage(TavWString("Bad"), false, false);
  LogCapture log;
  const std::string sans = std::string("file=\"") + kSans + "\"";
  GxFontResource* fonts = loadFonts(
      "Set", font(sans) +                                   // no id
                 font("id=\"\" " + sans) +                  // empty id
                 font("id=\"a\" " + sans + " size=\"21\"") +
                 font("id=\"a\" " + sans + " size=\"33\"") +  // duplicate: the first stays
                 font("id=\"nofile\"") + font("id=\"emptyfile\" file=\"\"") +
                 font("id=\"missing\" file=\"Fonts/None.ttf\"") +
                 font("id=\"climbing\" file=\"../Outside.ttf\"") +
                 font("id=\"broken\" file=\"Bad/broken.ttf\"") + font("id=\"b\" " + sans + " size=\"22\""));
  ASSERT_NE(fonts, nullptr);
  EXPECT_TRUE(log.contains("ERROR: No id specified for the Font in \"Set/fonts.font\""));
  EXPECT_TRUE(log.contains("ERROR: Font with id=\"a\" already exists in \"Set/fonts.font\" - Skipped"));
  EXPECT_TRUE(log.contains("ERROR: No file specified for the Font nofile in Set/fonts.font"));
  EXPECT_TRUE(log.contains("ERROR: No file specified for the Font emptyfile in Set/fonts.font"));
  EXPECT_TRUE(
      log.contains("ERROR: Unable to find the file \"Fonts/None.ttf\" specified for the Font missing in Set/fonts.font"));
  EXPECT_TRUE(log.contains("ERROR: Unable to find the file \"../Outside.ttf\" specified for the Font climbing"));
  EXPECT_TRUE(log.contains("ERROR: Failed to read font file Bad/broken.ttf"));
  // Ten elements go in and two come out: the first "a" and "b". As "b" comes after all the bad
  // ones, its presence shows that no error stops the loop over the elements.
  EXPECT_EQ(fonts->getFonts().count(), 2u);
  ASSERT_NE(fonts->getFont(TavWString("a")), nullptr);
  // The duplicate asked for 33, so 21 shows that the first "a" was not replaced.
  EXPECT_EQ(fonts->getFont(TavWString("a"))->getSize(), 21);
  ASSERT_NE(fonts->getFont(TavWString("b")), nullptr);
  for (const char* skipped : {"nofile", "emptyfile", "missing", "climbing", "broken"}) {
    EXPECT_EQ(fonts->getFont(TavWString(skipped)), nullptr) << skipped;
  }
  // The document is released once the fonts are built.
  EXPECT_EQ(fonts->getDocument(), nullptr);
}

// A size is read as stringToInt reads a number: one sign, then digits up to the first other
// character. A result below 1 or above the bound leaves its font out with a log line, as a missing
// file does; a digit run too long for 32 bits is above the bound, never wrapped into it. An
// absent or empty size is 10.
TEST_F(FontResourceTest, TheSizeIsReadAsAnIntegerAttributeAndOutOfRangeLeavesTheFontOut) {
  struct Case {
    const char* size;  // null: no "size" attribute
    int32_t kept;      // the font's size, or 0 when it is left out
  };
  // Some rows need explaining. " 22" starts with a character that is neither sign nor digit, so it
  // reads as 0. "+-5" has a second sign where a digit is due and also gives 0. 4294967306 is 2^32
  // + 10, so wrapping to 32 bits would turn it into the valid size 10. The rows 1 and 512 are the
  // bounds themselves, with 0 and 513 just outside.
  const Case cases[] = {
      {nullptr, 10}, {"", 10},      {"24", 24},   {"+7", 7},    {"22.0", 22}, {"22px", 22},
      {"20.9", 20},  {"1", 1},      {"512", 512}, {" 22", 0},   {"0", 0},     {"-20", 0},
      {"513", 0},    {"nan", 0},    {"+-5", 0},   {"4294967306", 0},          {"99999999999999999999", 0},
  };
  std::string elements;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // A null size leaves the attribute out, while an empty string writes size="". Both end at 10,
    // but they are different input to the reader.
    const std::string size = cases[i].size ? std::string(" size=\"") + cases[i].size + "\"" : "";
    elements += font("id=\"f" + std::to_string(i) + "\" file=\"" + kSans + "\"" + size);
  }
  LogCapture log;
  GxFontResource* fonts = loadFonts("Set", elements);
  ASSERT_NE(fonts, nullptr);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::string text = cases[i].size ? cases[i].size : "(absent)";
    SCOPED_TRACE(text);
    GxFont* f = fonts->getFont(TavWString(("f" + std::to_string(i)).c_str()));
    // The log line quotes the attribute's text as written, not the number read from it, so " 22"
    // keeps its space.
    const std::string line = "ERROR: Font size \"" + std::string(cases[i].size ? cases[i].size : "") + "\" of the Font f" +
                             std::to_string(i) + " in Set/fonts.font is not from 1 to 512 - Skipped";
    if (cases[i].kept) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->getSize(), cases[i].kept);
      EXPECT_EQ(f->getFTFont()->FaceSize(), static_cast<unsigned>(cases[i].kept));
      // The " in" after the id keeps f1 from matching the lines of f10 to f16. f1 is kept while
      // those seven are skipped, so a search for "Font f1" alone would find their lines and fail.
      EXPECT_FALSE(log.contains("Font f" + std::to_string(i) + " in")) << log.debugger();
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_TRUE(log.contains(line)) << log.debugger();
    }
  }
}

// A description without fonts is still a loaded resource: the caller gets an object with an empty
// map, not null.
TEST_F(FontResourceTest, AFileWithoutFontsElementIsLoggedAndHoldsNoFonts) {
  LogCapture log;
  data.write("Set/empty.font", "<TAV><Other/></TAV>");
  resources->loadPackage(TavWString("Set"), false, false);
  resources->finishLoading();
  GxFontResource* fonts = resource<GxFontResource>("Set/empty.font");
  ASSERT_NE(fonts, nullptr);
  EXPECT_TRUE(log.contains("No <Fonts element found in \"Set/empty.font\""));
  EXPECT_EQ(fonts->getFonts().count(), 0u);
}

TEST_F(FontResourceTest, FindFontAnswersFromTheFirstResourceMadeAndForgetsDestroyedOnes) {
  const std::string sans = std::string("file=\"") + kSans + "\"";
  // "shared" is in both resources with different sizes and "own" only in the first, so the lookups
  // below can tell which resource answered.
  GxFontResource* first = loadFonts("One", font("id=\"shared\" " + sans + " size=\"11\"") +
                                               font("id=\"own\" " + sans + " size=\"12\""));
  GxFontResource* second = loadFonts("Two", font("id=\"shared\" " + sans + " size=\"13\""));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GxFontResource::findFont(TavWString("shared")), first->getFont(TavWString("shared")));
  EXPECT_EQ(GxFontResource::findFont(TavWString("own")), first->getFont(TavWString("own")));
  EXPECT_EQ(GxFontResource::findFont(TavWString("none")), nullptr);
  // With a character list the same font comes back, its glyphs prepared.
  EXPECT_EQ(GxFontResource::findFont(TavWString("shared"), "Ab\xC3\xA9"), first->getFont(TavWString("shared")));
  // Unloading the folder destroys the first resource, so neither "first" nor its fonts may be
  // touched after this line. "shared" now comes from the second resource, and "own", which had no
  // other holder, is gone.
  resources->unloadResource(TavWString("One/"));
  EXPECT_EQ(GxFontResource::findFont(TavWString("shared")), second->getFont(TavWString("shared")));
  EXPECT_EQ(GxFontResource::findFont(TavWString("own")), nullptr);
}

// On the whole face: the texts reach beyond the Basic Multilingual Plane.
TEST_F(FontResourceTest, MeasuresMatchFreeTypesOwnForTheSameFaceAndSize) {
  for (int32_t size : {10, 24, 37}) {
    SCOPED_TRACE(size);
    const std::string id = "s" + std::to_string(size);
    // Each size gets its own folder and id, for example "Sizes10" and "s10", so the three
    // descriptions do not collide in the one resource manager.
    GxFontResource* fonts = loadFonts(
        "Size" + id, font("id=\"" + id + "\" file=\"" + kWholeSans + "\" size=\"" + std::to_string(size) + "\""));
    ASSERT_NE(fonts, nullptr);
    GxFont* f = fonts->getFont(TavWString(id.c_str()));
    ASSERT_NE(f, nullptr);
    FreeTypeOracle oracle(wholeSansBytes(), static_cast<unsigned>(size));
    ASSERT_TRUE(oracle.ok);
    // The face's own measures come from a single calculation and are compared almost exactly. The
    // text measures below add up many floats, so they get a tolerance of 0.01.
    EXPECT_FLOAT_EQ(f->getAscender(), oracle.ascender());
    EXPECT_FLOAT_EQ(f->getDescender(), oracle.descender());
    EXPECT_FLOAT_EQ(f->getLineHeight(), oracle.lineHeight());
    // The same text in two encodings: the engine takes UTF-16 units, the oracle takes whole code
    // points. Both fields of a row must spell the same characters, or the comparison means
    // nothing.
    struct Text {
      const char16_t* utf16;
      std::u32string utf32;
    };
    const Text texts[] = {
        {u"Wave", U"Wave"},
        {u"\u00c5ngstr\u00f6m", U"\u00c5ngstr\u00f6m"},
        {u"x\U0001D538y", U"x\U0001D538y"},  // a surrogate pair in the middle
        {u"\U0001F600", U"\U0001F600"},
    };
    for (const Text& text : texts) {
      SCOPED_TRACE(static_cast<int>(&text - texts));
      // If the face lacked the character, both sides could agree on the box of the missing-glyph
      // shape and the test would prove little. This matters most for the last text, which is a
      // single character.
      ASSERT_TRUE(oracle.hasGlyph(text.utf32.back()));
      const FreeTypeOracle::Run want = oracle.run(text.utf32);
      float lx, ly, ux, uy;
      f->getBBox(TavWString(text.utf16), lx, ly, ux, uy);
      EXPECT_NEAR(lx, want.lowerX, 0.01f);
      EXPECT_NEAR(ly, want.lowerY, 0.01f);
      EXPECT_NEAR(ux, want.upperX, 0.01f);
      EXPECT_NEAR(uy, want.upperY, 0.01f);
      EXPECT_NEAR(f->getAdvance(TavWString(text.utf16)), want.advance, 0.01f);
    }
    // getCharAdvance takes a whole code point, not a UTF-16 unit: 0x1D538 does not fit in 16 bits.
    EXPECT_NEAR(f->getCharAdvance(0x1D538), oracle.run(U"\U0001D538").advance, 0.01f);
    EXPECT_NEAR(f->getCharAdvance('m'), oracle.run(U"m").advance, 0.01f);
  }
}

TEST_F(FontResourceTest, AFontKeepsItsBytesAfterTheDataResourceGoes) {
  GxFontResource* fonts = loadFonts("Set", font(std::string("id=\"f\" file=\"") + kSans + "\" size=\"20\""));
  ASSERT_NE(fonts, nullptr);
  GxFont* f = fonts->getFont(TavWString("f"));
  ASSERT_NE(f, nullptr);
  float before[4];
  f->getBBox(TavWString(u"Tq"), before[0], before[1], before[2], before[3]);
  // This removes the TrueType data but not the font, whose description lives in the "Set" folder,
  // so "f" stays valid.
  resources->unloadResource(TavWString("Fonts/"));
  // Without this check the rest could pass simply because the data was still loaded.
  ASSERT_EQ(resources->getResource(TavWString(kSans)), nullptr);
  // Glyphs never loaded before are read from the bytes now (a freed buffer would be caught by
  // the address sanitizer).
  float after[4];
  f->getBBox(TavWString(u"Tq\u00e6\u00df"), after[0], after[1], after[2], after[3]);
  // The text still begins with "T", so its left edge stays put, while the two added letters push
  // the right edge out.
  EXPECT_FLOAT_EQ(after[0], before[0]);
  EXPECT_GT(after[2], before[2]);
  // The short text is measured again to show that loading new glyphs did not disturb the ones
  // already loaded.
  f->getBBox(TavWString(u"Tq"), after[0], after[1], after[2], after[3]);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
}

TEST_F(FontResourceTest, ASizeThatCannotBeSetKeepsTheOldOne) {
  GxFontResource* fonts = loadFonts("Set", font(std::string("id=\"f\" file=\"") + kSans + "\" size=\"20\""));
  // A failed load gives null here and ends the test at the assert below, instead of crashing on
  // getFont.
  GxFont* f = fonts ? fonts->getFont(TavWString("f")) : nullptr;
  ASSERT_NE(f, nullptr);
  LogCapture log;
  f->setSize(0);
  EXPECT_TRUE(log.contains("Failed to set font size to 0"));
  EXPECT_EQ(f->getSize(), 20);
  f->setSize(-5);
  EXPECT_EQ(f->getSize(), 20);
  // A good size after two refused ones shows that a failure leaves the font usable, with GxFont
  // and FTGL agreeing on the size.
  f->setSize(30);
  EXPECT_EQ(f->getSize(), 30);
  EXPECT_EQ(f->getFTFont()->FaceSize(), 30u);
}

TEST_F(FontResourceTest, RebuildingRemakesTextureFontsAtTheirSizeAndLeavesTheOthers) {
  const std::string sans = std::string("file=\"") + kSans + "\"";
  GxFontResource* fonts = loadFonts("Set", font("id=\"t\" class=\"texture\" size=\"19\" " + sans) +
                                               font("id=\"p\" class=\"polygon\" size=\"23\" " + sans));
  ASSERT_NE(fonts, nullptr);
  GxFont* texture = fonts->getFont(TavWString("t"));
  GxFont* polygon = fonts->getFont(TavWString("p"));
  // The FTGL pointers are what a rebuild may replace; the GxFont objects stay, so "texture" and
  // "polygon" remain valid across it. This one is kept to show that the polygon font's FTGL object
  // is the very same afterwards.
  FTFont* polygonFT = polygon->getFTFont();
  // Measured before the rebuild, so that the remade font can be held to the same width.
  const float width = texture->getAdvance(TavWString(u"Size"));
  // The bytes outlive the data resource here too.
  resources->unloadResource(TavWString("Fonts/"));
  // With the data resource gone, the new texture font can only be built from the bytes the font
  // has kept.
  GxFontResource::rebuildTextureFonts();
  ASSERT_NE(texture->getFTFont(), nullptr);
  EXPECT_NE(dynamic_cast<FTTextureFont*>(texture->getFTFont()), nullptr);
  EXPECT_EQ(texture->getSize(), 19);
  EXPECT_EQ(texture->getFTFont()->FaceSize(), 19u);
  EXPECT_FLOAT_EQ(texture->getAdvance(TavWString(u"Size")), width);
  EXPECT_EQ(polygon->getFTFont(), polygonFT);
  EXPECT_EQ(polygon->getSize(), 23);
}

TEST(WideTextTest, SurrogatePairsJoinAndLoneSurrogatesBecomeTheReplacementCharacter) {
  struct Case {
    std::u16string in;
    std::wstring out;
  };
  // The result has one wide character per code point, so these rows need a wchar_t of more than 16
  // bits. U+1D538 is the pair D835 DD38: 0x35 shifted left by 10 is 0xD400, plus 0x138 is 0xD538,
  // plus 0x10000 is 0x1D538. U+FFFF is the highest single unit and no surrogate, so it passes
  // through unchanged.
  const Case cases[] = {
      {u"", L""},
      {u"abc", L"abc"},
      {u"\u00e9\uffff", L"\u00e9\uffff"},
      {u"\U0001D538", std::wstring(1, static_cast<wchar_t>(0x1D538))},
      {u"a\U0010FFFFb", std::wstring{L'a', static_cast<wchar_t>(0x10FFFF), L'b'}},
      {std::u16string{0xD800, u'x'}, L"\ufffdx"},       // high without low
      {std::u16string{u'x', 0xDC00}, L"x\ufffd"},       // low alone
      {std::u16string{0xDBFF}, L"\ufffd"},              // high at the end
      {std::u16string{0xDC00, 0xD800}, L"\ufffd\ufffd"},  // the wrong order
  };
  for (const Case& c : cases) {
    // The input goes in as a zero-terminated string, so a row with a zero unit inside would be cut
    // short there.
    EXPECT_EQ(toWideText(TavWString(c.in.c_str())), c.out);
  }
}

TEST(WideTextTest, SurrogatesAnywhereInLongTextConvertLikeInShortText) {
  // Long plain text is widened in blocks: a pair or a lone surrogate at every position of a
  // 40-unit text (across block borders, at either end) converts as it does alone.
  struct Insert {
    std::u16string units;
    std::wstring wide;
  };
  // The rows take the pair D83D DE00 apart: whole, the high half alone, the low half alone, and
  // both in the wrong order. The last row holds two units outside ASCII that are not surrogates
  // and must come through as they are.
  const Insert inserts[] = {
      {u"\U0001F600", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {std::u16string{0xD83D}, L"\ufffd"},
      {std::u16string{0xDE00}, L"\ufffd"},
      {std::u16string{0xDE00, 0xD83D}, L"\ufffd\ufffd"},
      {u"\u00e9\uffff", L"\u00e9\uffff"},
  };
  for (const Insert& insert : inserts) {
    // There are 41 positions for 40 letters: 0 puts the insert before the first letter, 40 after
    // the last.
    for (size_t at = 0; at <= 40; ++at) {
      std::u16string in;
      std::wstring out;
      for (size_t k = 0; k < 40; ++k) {
        // The expected text is built alongside the input, so both get the insert at the same place
        // even when its two forms differ in length, as a pair does with two units against one wide
        // character.
        if (k == at) {
          in += insert.units;
          out += insert.wide;
        }
        in += static_cast<char16_t>(u'a' + k % 26);
        out += static_cast<wchar_t>(L'a' + k % 26);
      }
      // The loop inserts only in front of a letter, so the position after the last one is handled
      // here. It is the case where a high surrogate has nothing after it.
      if (at == 40) {
        in += insert.units;
        out += insert.wide;
      }
      EXPECT_EQ(toWideText(TavWString(in.c_str())), out) << "at " << at;
    }
  }
}

}  // namespace
