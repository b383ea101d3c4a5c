// Sprite resources: the cell tables of the coordinate and table forms, image sequences, atlas
// sub-images, the fallback image, bad input, the cell lookup, playback attributes, the cell
// matrix and the one-texture constructor.
#include "engine/graphics/sprite/GxSpriteResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/graphics/texture/GxTexture.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using SpriteResourceTest = SpriteFixture;
using ResAnim = GxSpriteResource::ResAnim;
using ResCell = GxSpriteResource::ResCell;

// The pixel rectangle of one cell within its texture, kept apart from the cell's other fields so
// that a whole cell table can be compared with a literal list.
struct Rect {
  int x, y, width, height;
};

// Copies the cell rectangles in cell order, so comparing the result checks count, order and
// position together. The animation must not be null.
std::vector<Rect> rects(const ResAnim* anim) {
  std::vector<Rect> out;
  for (uint32_t i = 0; i < anim->getCells().size(); ++i) {
    const ResCell& c = anim->getCells()[i];
    out.push_back({c.x, c.y, c.width, c.height});
  }
  return out;
}

// Comparing two vectors of Rect with EXPECT_EQ needs this operator. It sits in the same namespace
// as Rect so that the lookup by argument type finds it.
bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// GoogleTest finds this by argument type and uses it in failure messages; without it a Rect would
// be shown as raw bytes.
void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")"; }

// Counts matches of needle, overlapping ones included, because the search resumes one character
// after each match: "aa" occurs twice in "aaa". The tests use it to show that a message was logged
// an exact number of times.
size_t occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(SpriteResourceTest, CoordinateGroupsWithTwoFramesPerCellAreFoundFrameByFrame) {
  writeData("S/pic.png", solidPng(64, 32, 255, 0, 0));
  // The twelve coordinates are three groups of x, y, width and height. Each group becomes one
  // cell, and at 2 frames per cell the animation has 3 x 2 = 6 frames.
  writeSprite("S/a.sprite",
              "<Animation id=\"run\"><Cells texture=\"S/pic.png\" framesPerCell=\"2\" "
              "coordinates=\"0,0,8,8,8,0,8,8,16,0,8,16\"/></Animation>");
  load("S");
  GxSpriteResource* resource = sprite("S/a.sprite");
  ASSERT_NE(resource, nullptr);
  ResAnim* anim = resource->findAnim(TavWString("run"));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->getTotalFrames(), 6u);
  EXPECT_EQ(rects(anim), (std::vector<Rect>{{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 8, 16}}));
  // With 2 frames to each cell, the cell index is the frame divided by 2, rounded down: frames 4
  // and 5 both give cell 2.
  const int expected[6] = {0, 0, 1, 1, 2, 2};
  for (uint32_t frame = 0; frame < 6; ++frame) {
    EXPECT_EQ(anim->getCell(frame), &anim->getCells()[expected[frame]]) << frame;
  }
  // Frames count from 0, so 6 is the first one past the end and has no cell.
  EXPECT_EQ(anim->getCell(6), nullptr);
  EXPECT_EQ(anim->getCells()[0].texture, textureOf("S/pic.png"));
  EXPECT_EQ(anim->getCells()[0].scale, TavVector2D(1, 1));
  // The document is dropped once the animations are built.
  EXPECT_EQ(resource->getDocument(), nullptr);
}

// One "Cells" element over a 256 by 128 image, and the cells it gives.
struct CutCase {
  // The name labels failures, and the attributes are pasted unchanged into the "Cells" element. An
  // empty cell list means that the element is rejected but its animation stays.
  const char* name;
  const char* attributes;
  std::vector<Rect> cells;
  const char* warning;  // a log text that must appear, or null
};

TEST_F(SpriteResourceTest, TheTableAndCoordinateFormsCutTheImageClampedToIt) {
  // A table without a width or height runs to the image's edge, and cell sizes round down: 250 / 4
  // gives 62, leaving 2 pixels unused. From (200, 100) a width of 100 is clamped to 56, so two
  // columns are 28 wide each, and the height to 28. An x of 500 becomes 255, the last column,
  // which leaves a width of 1. A cell size that rounds down to 0, such as 4 / 5, rejects the
  // table. 65537 rows and 65538 columns keep 1 and 2 after the cut to 16 bits, hence two cells of
  // 128 by 128.
  const CutCase cases[] = {
      {"table 2 by 4", "tableRows=\"2\" tableCols=\"4\"",
       {{0, 0, 64, 64}, {64, 0, 64, 64}, {128, 0, 64, 64}, {192, 0, 64, 64},
        {0, 64, 64, 64}, {64, 64, 64, 64}, {128, 64, 64, 64}, {192, 64, 64, 64}},
       nullptr},
      {"table width 250", "tableWidth=\"250\" tableCols=\"4\"",
       {{0, 0, 62, 128}, {62, 0, 62, 128}, {124, 0, 62, 128}, {186, 0, 62, 128}},
       nullptr},
      {"table origin and size clamped", "tableLeft=\"200\" tableTop=\"100\" tableWidth=\"100\" tableCols=\"2\"",
       {{200, 100, 28, 28}, {228, 100, 28, 28}},
       nullptr},
      {"whole image", "", {{0, 0, 256, 128}}, nullptr},
      {"coordinates past the edge", "coordinates=\"500,0,100,100\"", {{255, 0, 1, 100}}, nullptr},
      {"six numbers", "coordinates=\"1,2,3,4,5,6\"", {{1, 2, 3, 4}},
       "WARNING: Number of coordinates specified for the cell in <Animation id=\"a\"> is not a multiple of 4"},
      {"zero columns", "tableCols=\"0\"", {},
       "WARNING: 0 specified for table coordinates for cell in Animation \"a\" - Skipping"},
      {"negative table width", "tableWidth=\"-4\"", {},
       "WARNING: 0 specified for table coordinates for cell in Animation \"a\" - Skipping"},
      {"one column per pixel", "tableWidth=\"4\" tableHeight=\"2\" tableRows=\"2\" tableCols=\"4\"",
       {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 1}},
       nullptr},
      {"more columns than pixels", "tableWidth=\"4\" tableCols=\"5\"", {},
       "WARNING: 0 specified for table coordinates for cell in Animation \"a\" - Skipping"},
      {"more rows than pixels", "tableRows=\"129\"", {},
       "WARNING: 0 specified for table coordinates for cell in Animation \"a\" - Skipping"},
      {"65535 by 65535", "tableRows=\"65535\" tableCols=\"65535\"", {},
       "WARNING: 0 specified for table coordinates for cell in Animation \"a\" - Skipping"},
      {"rows and columns keep their low 16 bits", "tableRows=\"65537\" tableCols=\"65538\"",
       {{0, 0, 128, 128}, {128, 0, 128, 128}}, nullptr},
  };
  writeData("T/pic.png", solidPng(256, 128, 0, 255, 0));
  int n = 0;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own numbered file, since the package is loaded once per case and the
    // results of cases 0 and 4 are looked up again after the loop.
    const std::string file = "T/s" + std::to_string(n++) + ".sprite";
    writeSprite(file, std::string("<Animation id=\"a\"><Cells texture=\"T/pic.png\" ") + c.attributes +
                          "/></Animation>");
    // A new capture for each case, opened before the load, limits the count of one below to the
    // messages of this load.
    LogCapture log;
    load("T");
    GxSpriteResource* resource = sprite(file.c_str());
    ASSERT_NE(resource, nullptr);
    ResAnim* anim = resource->findAnim(TavWString("a"));
    ASSERT_NE(anim, nullptr);  // kept even without cells
    EXPECT_EQ(rects(anim), c.cells);
    // A case with a null warning checks its cells and makes no claim about the log.
    if (c.warning) {
      EXPECT_EQ(occurrences(log.debugger(), c.warning), 1u) << log.debugger();
    }
  }
  // File s0 comes from the first case, the table of 2 by 4, so rows and columns are known here.
  ResAnim* table = sprite("T/s0.sprite")->findAnim(TavWString("a"));
  EXPECT_EQ(table->getRows(), 2u);
  EXPECT_EQ(table->getCols(), 4u);
  AssertCapture asserts;
  // File s4 comes from the fifth case, which uses coordinates. That form sets no row count, so
  // asking for it asserts and returns 0.
  EXPECT_EQ(sprite("T/s4.sprite")->findAnim(TavWString("a"))->getRows(), 0u);
  EXPECT_TRUE(asserts.saw("Number of rows not set for this sprite"));
}

TEST_F(SpriteResourceTest, ASequenceIsOrderedByNumberReversedOnAskAndUnnumberedImagesGoLast) {
  // The sequence number stands between the base name and the extension. The picture a.png has
  // none, and the text file and the deeper folder hold names that the sequence must leave out.
  writeData("Q/Seq/a.0.png", solidPng(8, 8, 10, 0, 0));
  writeData("Q/Seq/a.1.png", solidPng(8, 8, 20, 0, 0));
  writeData("Q/Seq/a.2.png", solidPng(8, 8, 30, 0, 0));
  writeData("Q/Seq/a.png", solidPng(8, 8, 40, 0, 0));
  writeData("Q/Seq/notes.0.txt", text("not a picture"));
  writeData("Q/Seq/Deeper/a.3.png", solidPng(8, 8, 50, 0, 0));  // not directly in the folder
  // Three readings of the same folder: in order, reversed, and with every picture cut into two
  // columns.
  writeSprite("Q/s.sprite",
              "<Animation id=\"fwd\"><Cells folder=\"Q/Seq\" extension=\"png\"/></Animation>"
              "<Animation id=\"back\"><Cells folder=\"Q/Seq\" extension=\"png\" reverse=\"true\"/></Animation>"
              "<Animation id=\"table\"><Cells folder=\"Q/Seq\" extension=\"png\" tableCols=\"2\"/></Animation>");
  load("Q");
  GxSpriteResource* resource = sprite("Q/s.sprite");
  ASSERT_NE(resource, nullptr);
  // Lists the texture of each cell in order. A missing animation gives an empty list, so the
  // comparison fails instead of crashing.
  auto textures = [&](const char* id) {
    std::vector<GxTexture*> out;
    const ResAnim* anim = resource->findAnim(TavWString(id));
    for (uint32_t i = 0; anim && i < anim->getCells().size(); ++i) out.push_back(anim->getCells()[i].texture);
    return out;
  };
  GxTexture *a0 = textureOf("Q/Seq/a.0.png"), *a1 = textureOf("Q/Seq/a.1.png"), *a2 = textureOf("Q/Seq/a.2.png"),
            *a = textureOf("Q/Seq/a.png");
  EXPECT_EQ(textures("fwd"), (std::vector<GxTexture*>{a0, a1, a2, a}));
  // Reversing turns round the numbered pictures alone; the unnumbered one keeps its place at the
  // end.
  EXPECT_EQ(textures("back"), (std::vector<GxTexture*>{a2, a1, a0, a}));
  // k images cut by a table of c columns: k x c cells, image by image.
  EXPECT_EQ(textures("table"), (std::vector<GxTexture*>{a0, a0, a1, a1, a2, a2, a, a}));
  // The second cell of the first picture: 8 pixels over 2 columns makes cells 4 wide, so it starts
  // at x 4 and has the full height of 8.
  EXPECT_EQ(rects(resource->findAnim(TavWString("table")))[1], (Rect{4, 0, 4, 8}));
}

TEST_F(SpriteResourceTest, ASequenceExtensionNamingOtherFilesTakesOnlyImages) {
  // The picture used when no other image can be found. It belongs to its own package, which is
  // loaded before the one that needs it.
  writeData("Common/TexNotFound.PNG", solidPng(4, 4, 255, 0, 255));
  writeData("X/Seq/frame.0.atlas", text("<Atlas/>"));
  writeData("X/Seq/frame.1.atlas", text("<Atlas/>"));
  writeSprite("X/s.sprite", "<Animation id=\"a\"><Cells folder=\"X/Seq\" extension=\"atlas\"/></Animation>");
  LogCapture log;
  load("Common");
  load("X");
  // Both atlas files match the extension and are numbered, yet neither is an image, so each is
  // reported once and adds no cell.
  EXPECT_EQ(occurrences(log.debugger(), "is not an image - Skipped"), 2u) << log.debugger();
  // No image in the sequence: the single-image rule falls back to the fallback picture.
  const ResAnim* anim = sprite("X/s.sprite")->findAnim(TavWString("a"));
  ASSERT_EQ(anim->getCells().size(), 1u);
  EXPECT_EQ(anim->getCells()[0].texture, textureOf("Common/TexNotFound.PNG"));
}

TEST_F(SpriteResourceTest, AnAtlasSubImageCutsInsideItsRectangleAndTheTrimMovesTheReferencePixel) {
  writeData("A/Atlas/sheet.png", solidPng(256, 128, 0, 0, 255));
  // The sheet holds one sub-image, "icon", of 32 by 32 at (100, 50). Its xOffset of 3 is the trim
  // that the reference pixel has to take into account.
  writeData("A/Atlas/sheet.atlas",
            text("<Atlas><Image file=\"sheet.png\"><Sprite name=\"icon\" x=\"100\" y=\"50\" width=\"32\" "
                 "height=\"32\" xOffset=\"3\" yOffset=\"0\"/></Image></Atlas>"));
  // The sprite refers to the sub-image by name, as if it were a picture file in the folder.
  // Coordinates and tables are then relative to the sub-image, not to the sheet.
  writeSprite("A/s.sprite",
              "<Animation id=\"c\"><Cells texture=\"A/icon.png\" coordinates=\"0,0,32,32,40,0,8,8\" "
              "refpixel=\"16,16\"/></Animation>"
              "<Animation id=\"t\"><Cells texture=\"A/icon.png\" tableCols=\"2\" tableRows=\"2\"/></Animation>");
  load("A");
  GxSpriteResource* resource = sprite("A/s.sprite");
  ASSERT_NE(resource, nullptr);
  const ResAnim* c = resource->findAnim(TavWString("c"));
  // The second group starts at x 40, outside the 32 pixel wide sub-image. It is clamped to the
  // last column, 31, giving 100 + 31 = 131 on the sheet and a width of 1, so no pixel of a
  // neighbouring sub-image gets in.
  EXPECT_EQ(rects(c), (std::vector<Rect>{{100, 50, 32, 32}, {131, 50, 1, 8}}));
  // The horizontal trim of 3 is taken off the reference pixel, 16 - 3 = 13; the vertical trim is
  // 0, so y stays 16. The texture is the whole sheet.
  EXPECT_EQ(c->getCells()[0].refpixel, TavVector2D(13, 16));
  EXPECT_EQ(c->getCells()[0].texture, textureOf("A/Atlas/sheet.png"));
  // Two columns and two rows over 32 by 32 give cells of 16 by 16, each shifted by the sub-image's
  // corner at (100, 50).
  EXPECT_EQ(rects(resource->findAnim(TavWString("t"))),
            (std::vector<Rect>{{100, 50, 16, 16}, {116, 50, 16, 16}, {100, 66, 16, 16}, {116, 66, 16, 16}}));
}

TEST_F(SpriteResourceTest, AMissingImageFallsBackWithOneErrorAndWithoutTheFallbackGivesNoCells) {
  // One animation names a picture that does not exist, the other names none at all. No fallback
  // picture has been written at this point.
  writeSprite("F/s.sprite",
              "<Animation id=\"named\"><Cells texture=\"F/missing.png\"/></Animation>"
              "<Animation id=\"none\"><Cells/></Animation>");
  {
    LogCapture log;
    load("F");
    EXPECT_EQ(occurrences(log.debugger(), "ERROR: Unable to find the texture resource \"F/missing.png\" for "
                                          "GxSpriteResource Animation \"named\" - Skipped"),
              1u);
    // The total of 2 covers both animations: one error naming the missing file and one for the
    // element that names no texture.
    EXPECT_EQ(occurrences(log.debugger(), "ERROR: Unable to find the texture resource"), 2u);
  }
  // The animation itself is kept, with an empty cell list, so code that walks the cells has to
  // cope with none.
  EXPECT_TRUE(sprite("F/s.sprite")->findAnim(TavWString("named"))->getCells().isEmpty());

  writeData("Common/TexNotFound.PNG", solidPng(16, 8, 255, 0, 255));
  // The texture given on the outer element is missing too, so neither the cell's own name nor that
  // default can supply a picture and the fallback has to.
  writeSprite("G/s.sprite", "<Animation id=\"a\"><Cells texture=\"G/missing.png\" framesPerCell=\"3\"/></Animation>",
              "G/also_missing.png");
  load("Common");
  load("G");
  const ResAnim* anim = sprite("G/s.sprite")->findAnim(TavWString("a"));
  // The cell covers the whole fallback picture, and framesPerCell is still honoured, which makes 3
  // frames from a single cell.
  EXPECT_EQ(rects(anim), (std::vector<Rect>{{0, 0, 16, 8}}));
  EXPECT_EQ(anim->getCells()[0].texture, textureOf("Common/TexNotFound.PNG"));
  EXPECT_EQ(anim->getTotalFrames(), 3u);
}

TEST_F(SpriteResourceTest, BadElementsAreLoggedAndSkipped) {
  writeData("B/pic.png", solidPng(8, 8, 1, 2, 3));
  // Of the six animations, two have no usable id and one repeats an id, which leaves "dup", "seq"
  // and "movie". The texture on the outer element serves the "Cells" elements that name none of
  // their own.
  writeSprite("B/s.sprite",
              "<Animation><Cells/></Animation>"
              "<Animation id=\"\"><Cells/></Animation>"
              "<Animation id=\"dup\"><Cells coordinates=\"0,0,1,1\"/></Animation>"
              "<Animation id=\"dup\"><Cells coordinates=\"0,0,2,2,0,0,2,2\"/></Animation>"
              "<Animation id=\"seq\"><Cells folder=\"B\"/><Cells coordinates=\"0,0,4,4\"/></Animation>"
              "<Animation id=\"movie\"><Cells movie=\"intro.m4v\"/></Animation>",
              "B/pic.png");
  writeData("B/empty.sprite", text("<TAV><Other/></TAV>"));
  LogCapture log;
  load("B");
  const std::string text = log.debugger();
  EXPECT_EQ(occurrences(text, "ERROR: No id specified for the Animation in GxSpriteResource - Skipped"), 2u);
  EXPECT_EQ(occurrences(text, "ERROR: Animation with id=\"dup\" already exists in GxSpriteResource - Skipped"), 1u);
  // This message gives the file name without its folder.
  EXPECT_EQ(occurrences(text, "No <GxSpriteResource> element found in the sprite resource \"empty.sprite\""), 1u);
  GxSpriteResource* resource = sprite("B/s.sprite");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->getAnimations().count(), 3u);
  // The first animation with an id wins. The later one would have had two cells of 2 by 2, so a
  // single cell of 1 by 1 shows that it neither replaced nor extended the first.
  EXPECT_EQ(rects(resource->findAnim(TavWString("dup"))), (std::vector<Rect>{{0, 0, 1, 1}}));
  // A folder without an extension ignores its whole element; the next one still counts.
  EXPECT_EQ(rects(resource->findAnim(TavWString("seq"))), (std::vector<Rect>{{0, 0, 4, 4}}));
  // A movie that cannot be read still makes its movie cell, which never gets a picture.
  EXPECT_TRUE(resource->findAnim(TavWString("movie"))->isMovie());
  EXPECT_FALSE(resource->findAnim(TavWString("movie"))->updateMovie());
  // A file without the expected element still yields a resource object, one with no animations.
  EXPECT_TRUE(sprite("B/empty.sprite")->getAnimations().isEmpty());
}

// A sprite file that does not parse to its end (cut short, broken in the middle) gives no
// animation at all: not the animations before the damage, whose last cell group may have lost
// the attributes that cut it (a cut "coordinates" would leave one cell the size of the picture).
// The parse error and the missing element are logged naming the file; an actor of it shows and
// hits nothing.
TEST_F(SpriteResourceTest, ASpriteFileThatDoesNotParseGivesNoAnimation) {
  writeData("D/pic.png", solidPng(64, 32, 9, 9, 9));
  // Two complete animations with different cells. Each broken case below is made from this text,
  // so damage is the one thing that separates them from the whole file loaded at the end.
  const std::string whole =
      "<TAV><GxSpriteResource texture=\"D/pic.png\">"
      "<Animation id=\"first\"><Cells coordinates=\"0,0,8,8\"/></Animation>"
      "<Animation id=\"second\"><Cells coordinates=\"8,0,8,8\"/></Animation>"
      "</GxSpriteResource></TAV>";
  // The first case ends right after the digit 8, inside an open attribute value. The second ends
  // after a complete first animation but leaves the outer elements open. The third swaps the last
  // 12 character end tag for a misspelt one, so the text runs to its end but its tags do not
  // match.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut inside the second animation's cells", whole.substr(0, whole.find("coordinates=\"8,0") + 14)},
      {"cut before the second animation", whole.substr(0, whole.find("<Animation id=\"second\""))},
      {"mismatched end tag", std::string(whole).replace(whole.rfind("</Animation>"), 12, "</Animaton>")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file name for each case, so the messages searched for below can come from this case's
    // file alone.
    const std::string file = "broken" + std::to_string(n++) + ".sprite";
    writeData("D/" + file, text(c.bytes));
    LogCapture log;
    load("D");
    GxSpriteResource* resource = sprite(("D/" + file).c_str());
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->getAnimations().isEmpty());
    // The parse error names the file with its folder, whereas the message about the missing
    // element uses the bare file name; the two searches differ for that reason.
    EXPECT_NE(log.debugger().find("ERROR: XML D/" + file + ":"), std::string::npos) << log.debugger();
    EXPECT_NE(log.debugger().find("No <GxSpriteResource> element found in the sprite resource \"" + file + "\""),
              std::string::npos)
        << log.debugger();
  }
  // The whole file, for contrast.
  writeData("D/whole.sprite", text(whole));
  load("D");
  // Undamaged, the same text gives both animations, so the empty results above come from the
  // damage.
  EXPECT_EQ(sprite("D/whole.sprite")->getAnimations().count(), 2u);
}

// The cell array of an animation is sized once for all its cells, before they are made: its
// capacity is its size. Cells added one by one would end on a capacity of the array's growth
// steps instead (1024 for 900 cells, 4608 for 4200), after as many moves of the whole array.
TEST_F(SpriteResourceTest, AnAnimationsCellArrayIsSizedOnceForAllItsCells) {
  writeData("L/pic.png", solidPng(120, 120, 1, 1, 1));
  writeData("L/Seq/a.0.png", solidPng(60, 60, 2, 2, 2));
  writeData("L/Seq/a.1.png", solidPng(60, 60, 3, 3, 3));
  // "table" gives 30 x 30 = 900 cells. "mixed" joins three elements: two pictures cut into 60 rows
  // by 30 columns make 3600 cells, three coordinate groups add 3, and the table with zero columns
  // adds none.
  writeSprite("L/s.sprite",
              "<Animation id=\"table\"><Cells texture=\"L/pic.png\" tableRows=\"30\" tableCols=\"30\"/></Animation>"
              "<Animation id=\"mixed\"><Cells folder=\"L/Seq\" extension=\"png\" tableRows=\"60\" tableCols=\"30\"/>"
              "<Cells texture=\"L/pic.png\" coordinates=\"0,0,4,4,4,4,4,4,8,8,4,4\"/>"
              "<Cells texture=\"L/pic.png\" tableCols=\"0\"/></Animation>");
  LogCapture log;
  load("L");
  struct Case {
    const char* id;
    uint32_t cells;
  } cases[] = {{"table", 900u}, {"mixed", 2u * 60u * 30u + 3u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ResAnim* anim = sprite("L/s.sprite")->findAnim(TavWString(c.id));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->getCells().size(), c.cells);
    // An equal capacity shows that the count made beforehand matched the cells really made,
    // including the rejected table's zero. A change to how cells are made has to be matched in the
    // counting, or this check fails.
    EXPECT_EQ(anim->getCells().capacity(), c.cells);
    // No element sets framesPerCell, so each cell lasts one frame and the frame total equals the
    // cell count.
    EXPECT_EQ(anim->getTotalFrames(), c.cells);
  }
  const ResAnim* mixed = sprite("L/s.sprite")->findAnim(TavWString("mixed"));
  // A picture of 60 by 60 cut into 30 columns and 60 rows has cells 2 wide and 1 high, so the
  // second one starts at x 2.
  EXPECT_EQ(rects(mixed)[1], (Rect{2, 0, 2, 1}));
  EXPECT_EQ(mixed->getCells()[1].texture, textureOf("L/Seq/a.0.png"));
  // Each sequence picture fills 60 x 30 = 1800 cells, so index 1800 is the first cell of the
  // second picture.
  EXPECT_EQ(mixed->getCells()[1800].texture, textureOf("L/Seq/a.1.png"));
  // The sequence takes indexes 0 to 3599 and the coordinate groups follow in the order of the
  // elements, so 3601 is the second group.
  EXPECT_EQ(rects(mixed)[3601], (Rect{4, 4, 4, 4}));
  // The counting pass logs nothing of its own: the bad table is reported once.
  EXPECT_EQ(occurrences(log.debugger(), "WARNING: 0 specified for table coordinates"), 1u) << log.debugger();
}

TEST_F(SpriteResourceTest, PlaybackAttributesEventsAndCellFieldsAreRead) {
  writeData("P/pic.png", solidPng(64, 64, 1, 2, 3));
  // Playback settings belong to the animation element, placement and duration to its cells, and
  // the event is a sibling of the cells. Values other than the defaults are used so that an
  // attribute that was not read would show.
  writeSprite("P/s.sprite",
              "<Animation id=\"a\" repeat=\"inf\" updateRate=\"0.5\" paused=\"true\">"
              "<Cells texture=\"P/pic.png\" coordinates=\"0,0,8,8\" refpixel=\"4,5\" rotate=\"90\" "
              "translate=\"10,20\" scale=\"2,3\" framesPerCell=\"65537\"/>"
              "<AnimEvent id=\"step\" type=\"sound\" frames=\"1\" params=\"x\"/></Animation>");
  load("P");
  const ResAnim* anim = sprite("P/s.sprite")->findAnim(TavWString("a"));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->getRepeat(), GxAnim::kRepeatForever);
  EXPECT_FLOAT_EQ(anim->getUpdateRate(), 0.5f);
  EXPECT_TRUE(anim->isPaused());
  EXPECT_NE(anim->findEvent(TavWString("step")), nullptr);
  const ResCell& cell = anim->getCells()[0];
  EXPECT_EQ(cell.refpixel, TavVector2D(4, 5));
  // The file gives the rotation in degrees and the cell keeps it in radians: 90 degrees is about
  // 1.5707963.
  EXPECT_NEAR(cell.rotation, 1.5707963f, 1e-5f);
  EXPECT_EQ(cell.translate, TavVector2D(10, 20));
  EXPECT_EQ(cell.scale, TavVector2D(2, 3));
  EXPECT_EQ(cell.frames, 1u);  // the low 16 bits of 65537
}

TEST_F(SpriteResourceTest, TheCellMatrixPutsTheReferencePixelAtTheTranslateAndTurnsAboutIt) {
  // Built by hand, without a file or texture, since the matrix depends on these four placement
  // fields.
  ResCell cell;
  cell.refpixel.set(10, 4);
  cell.translate.set(100, 50);
  cell.scale.set(2, 2);
  cell.rotation = 1.5707963f;
  TavMatrix2D m;
  cell.getMatrix(m);
  // The reference pixel becomes the origin before scale and rotation apply, so neither can move
  // it, and it lands exactly on the translate.
  const TavVector2D at = m.transformPoint(TavVector2D(10, 4));
  EXPECT_NEAR(at.x, 100, 1e-4);
  EXPECT_NEAR(at.y, 50, 1e-4);
  // One pixel right of the reference pixel: turned a quarter (down, y pointing down), doubled.
  const TavVector2D right = m.transformPoint(TavVector2D(11, 4));
  EXPECT_NEAR(right.x, 100, 1e-4);
  EXPECT_NEAR(right.y, 52, 1e-4);
}

// Compares getCell with a plain search over the start frames. It needs no fixture because the
// animations are put together in memory.
TEST(SpriteResourceCells, GetCellAgreesWithUpperBoundOverRandomTables) {
  // The fixed seed makes every run produce the same tables, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    GxSpriteResource::ResAnim anim;
    const uint32_t count = 1 + random() % 40;
    std::vector<uint32_t> starts;
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
      GxSpriteResource::ResCell cell;
      cell.frames = static_cast<uint16_t>(random() % 5);  // zero-frame cells included
      // Records the frame at which this cell begins, before its own length is added. A cell of no
      // frames therefore shares its start with the cell after it.
      starts.push_back(total);
      total += cell.frames;
      anim.getCells().add(cell);
    }
    // The cells were added straight to the array, so the frame totals have to be worked out before
    // getTotalFrames and getCell are asked.
    anim.recomputeFrames();
    ASSERT_EQ(anim.getTotalFrames(), total);
    // Runs two frames past the last valid one to test the end as well. If all cells have zero
    // frames the total is 0 and every lookup has to give null.
    for (uint32_t frame = 0; frame <= total + 1; ++frame) {
      const GxSpriteResource::ResCell* cell = anim.getCell(frame);
      if (frame >= total) {
        EXPECT_EQ(cell, nullptr);
        continue;
      }
      // The last cell that starts at or before the frame is the one wanted. For lengths 2, 0, 3
      // the starts are 0, 2, 2; for frame 2 the search returns 3, less one is cell 2, so the empty
      // cell 1 is passed over.
      const size_t want = (std::upper_bound(starts.begin(), starts.end(), frame) - starts.begin()) - 1;
      EXPECT_EQ(cell, &anim.getCells()[static_cast<uint32_t>(want)]) << "round " << round << " frame " << frame;
    }
  }
}

TEST_F(SpriteResourceTest, TheTextureConstructorMakesOneWholeTextureCell) {
  const uint8_t red[4] = {255, 0, 0, 255};
  // The texture belongs to the test. The inner scope destroys the resource first, and the texture
  // is deleted after it, so the resource's cell is gone before the texture it points to.
  GxTexture* texture = solidTexture(40, 24, red);
  {
    GxSpriteResource resource(texture);
    // A resource made from a texture has a single animation under the id "def", and callers that
    // want to adjust its cell look it up by that name.
    const ResAnim* anim = resource.findAnim(TavWString("def"));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(resource.getAnimations().count(), 1u);
    EXPECT_EQ(rects(anim), (std::vector<Rect>{{0, 0, 40, 24}}));
    EXPECT_EQ(anim->getCells()[0].texture, texture);
    EXPECT_EQ(anim->getCells()[0].scale, TavVector2D(1, 1));
    EXPECT_EQ(anim->getTotalFrames(), 1u);
  }
  delete texture;
}

}  // namespace
