// The text actor: anchors by flags and by index probed in the frame buffer, the simple layout's
// line breaks, wrapping and alignment, the scissor box, measures against FreeType's own, empty
// texts and missing fonts, and texture fonts that follow a re-created window.
#include "engine/graphics/actors/GxActor2DText.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "tests/graphics/font/FontFixture.h"
#include "tests/graphics/font/FreeTypeOracle.h"

namespace {

const TavColour kWhite(255, 255, 255, 255);
const char16_t* const kBlock = u"\u2588";  // FULL BLOCK: its glyph fills its whole box

class TextActorTest : public FontFixture {
protected:
  void SetUp() override {
    FontFixture::SetUp();
    const std::string sans = std::string("file=\"") + kSans + "\"";
    GxFontResource* fonts = loadFonts("Set", "<Font id=\"poly\" class=\"polygon\" size=\"40\" " + sans + "/>" +
                                                 "<Font id=\"tex\" class=\"texture\" size=\"40\" " + sans + "/>" +
                                                 "<Font id=\"small\" class=\"polygon\" size=\"12\" " + sans + "/>");
    ASSERT_NE(fonts, nullptr);
    poly = fonts->getFont(TavWString("poly"));
    tex = fonts->getFont(TavWString("tex"));
    small = fonts->getFont(TavWString("small"));
    ASSERT_TRUE(poly && tex && small);
  }

  // Clears the frame to black, draws the actor under the pixel projection with alpha blending,
  // as the 2D layer would.
  static void draw(GxActor2DText& actor) {
    setPixelProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    actor.render();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
  }
  static bool lit(int x, int y) { return readPixel(x, y).r > 200; }
  static bool dark(int x, int y) { return readPixel(x, y).r < 50; }

  // An actor showing text in font at position with the flags.
  static void setUp(GxActor2DText& actor, GxFont* font, const char16_t* text, float x, float y, uint8_t flags) {
    actor.setFont(font);
    actor.setText(TavWString(text));
    actor.setPosition(TavVector2D(x, y));
    actor.setColor(kWhite);
    actor.setTextFlags(flags);
  }
  // The box probes: 3 pixels inside each corner lit, 3 outside dark.
  static void expectBox(float x0, float y0, float x1, float y1) {
    const int l = static_cast<int>(x0), t = static_cast<int>(y0);
    const int r = static_cast<int>(x1), b = static_cast<int>(y1);
    EXPECT_TRUE(lit(l + 3, t + 3)) << l << "," << t;
    EXPECT_TRUE(lit(r - 3, t + 3)) << r << "," << t;
    EXPECT_TRUE(lit(l + 3, b - 3)) << l << "," << b;
    EXPECT_TRUE(lit(r - 3, b - 3)) << r << "," << b;
    EXPECT_TRUE(dark(l - 3, t + 3));
    EXPECT_TRUE(dark(r + 3, b - 3));
    EXPECT_TRUE(dark(l + 3, t - 3));
    EXPECT_TRUE(dark(r - 3, b + 3));
  }

  GxFont* poly = nullptr;
  GxFont* tex = nullptr;
  GxFont* small = nullptr;
};

TEST_F(TextActorTest, FlagsAnchorTheBoundingBoxOnTheOrigin) {
  struct Case {
    uint8_t flags;
    float boxX, boxY;  // the box's top-left corner as a fraction of its size left of and above the origin
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f},   // top left
      {17, 0.5f, 0.5f},  // centred in both directions
      {34, 1.0f, 1.0f},  // bottom-right corner on the origin
      {16, 0.5f, 0.0f},  // top centre
      {33, 1.0f, 0.5f},  // centre right
      {2, 0.0f, 1.0f},   // bottom left
      {48, 0.0f, 0.0f},  // 48 anchors the left edge
      {7, 0.0f, 0.0f},   // an unknown vertical anchor acts as top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    GxActor2DText actor;
    setUp(actor, poly, kBlock, 500.0f, 300.0f, c.flags);
    TavVector2D size;
    actor.getTextSize(size);
    ASSERT_GT(size.x, 10.0f);
    ASSERT_GT(size.y, 20.0f);
    draw(actor);
    const float x0 = 500.0f - c.boxX * size.x, y0 = 300.0f - c.boxY * size.y;
    expectBox(x0, y0, x0 + size.x, y0 + size.y);
  }
}

TEST_F(TextActorTest, OffsetAndCharacterSpacingMoveTheDrawnTextButNotTheMeasure) {
  GxActor2DText actor;
  setUp(actor, poly, u"\u2588\u2588", 300.0f, 300.0f, 0);
  TavVector2D plain;
  actor.getTextSize(plain);
  const float width = actor.getTextWidth();
  actor.setTextOffset(TavVector2D(40.0f, 25.0f));
  actor.setCharSpacing(TavVector2D(30.0f, 0.0f));
  TavVector2D spaced;
  actor.getTextSize(spaced);
  EXPECT_FLOAT_EQ(spaced.x, plain.x);
  EXPECT_FLOAT_EQ(spaced.y, plain.y);
  EXPECT_FLOAT_EQ(actor.getTextWidth(), width);
  draw(actor);
  // The box starts at the origin plus the offset; the second block lies 30 further right, past
  // the measured box, leaving a gap behind the first.
  const int middle = static_cast<int>(325.0f + plain.y / 2.0f);
  EXPECT_TRUE(dark(337, middle));
  EXPECT_TRUE(lit(343, middle));
  EXPECT_TRUE(dark(static_cast<int>(340.0f + plain.x / 2.0f) + 10, middle));
  EXPECT_TRUE(lit(static_cast<int>(340.0f + plain.x) + 27, middle));
}

TEST_F(TextActorTest, IndexFlagsFollowTheKeypadAndTenOrMoreChangeNothing) {
  GxActor2DText actor;
  for (uint8_t i = 0; i < 10; ++i) {
    actor.setTextFlagsByIndex(i);
    EXPECT_EQ(actor.getTextFlags(), GxActor2DText::kFlagsByIndex[i]);
  }
  actor.setTextFlagsByIndex(5);
  EXPECT_EQ(actor.getTextFlags(), 17);
  actor.setTextFlagsByIndex(10);
  EXPECT_EQ(actor.getTextFlags(), 17);
  actor.setTextFlagsByIndex(255);
  EXPECT_EQ(actor.getTextFlags(), 17);
  actor.setTextFlagsByIndex(7);
  EXPECT_EQ(actor.getTextFlags(), 0);
  actor.setTextFlagsByIndex(0);
  EXPECT_EQ(actor.getTextFlags(), 0);
}

TEST_F(TextActorTest, BaselineFlagsPutTheBaselineOnTheOriginAndMeasureTheDescender) {
  GxActor2DText actor;
  setUp(actor, poly, kBlock, 500.0f, 300.0f, 3);
  TavVector2D size;
  actor.getTextSize(size);
  EXPECT_FLOAT_EQ(size.y, poly->getDescender());
  EXPECT_LT(size.y, 0.0f);
  // The block reaches below the baseline: lit just below the origin and above it.
  draw(actor);
  EXPECT_TRUE(lit(505, 303));
  EXPECT_TRUE(lit(505, 297));
}

TEST_F(TextActorTest, TheScissorBoxComesFromTheViewportWithYAsTheCentreFromTheBottom) {
  struct Case {
    int32_t viewport[4];
    float clip[4];
    int32_t want[4];
  };
  const Case cases[] = {
      {{0, 0, 1024, 768}, {100, 300, 200, 100}, {100, 250, 200, 100}},
      {{10, 20, 512, 384}, {100, 300, 200, 100}, {60, 125, 100, 50}},  // the viewport's y is not added
      {{0, 0, 2048, 1536}, {0, 0, 1024, 768}, {0, -768, 2048, 1536}},
  };
  for (const Case& c : cases) {
    int32_t box[4];
    GxActor2DText::computeScissor(c.viewport, c.clip[0], c.clip[1], c.clip[2], c.clip[3], box);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.want[i]) << i;
  }
}

TEST_F(TextActorTest, ClippingCutsTheDrawnText) {
  GxActor2DText actor;
  setUp(actor, poly, u"\u2588\u2588\u2588", 300.0f, 300.0f, 0);
  TavVector2D size;
  actor.getTextSize(size);
  // Clip to the left half of the text, the full height (the clip's y is the centre counted from
  // the bottom).
  const float middleFromBottom = 768.0f - (300.0f + size.y / 2.0f);
  actor.setClipRect(0.0f, middleFromBottom, 300.0f + size.x / 2.0f, size.y + 20.0f);
  actor.setClipEnabled(true);
  draw(actor);
  const int y = static_cast<int>(300.0f + size.y / 2.0f);
  EXPECT_TRUE(lit(303, y));
  EXPECT_TRUE(dark(static_cast<int>(300.0f + size.x) - 3, y));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  actor.setClipEnabled(false);
  draw(actor);
  EXPECT_TRUE(lit(static_cast<int>(300.0f + size.x) - 3, y));
}

TEST_F(TextActorTest, TheLayoutBreaksAtNewlinesWrapsAtTheLineLengthAndAlignsEachLine) {
  GxActor2DText actor;
  setUp(actor, poly, u"ab", 100.0f, 100.0f, 0);
  actor.setLayout(1);
  TavVector2D one, two;
  actor.getTextSize(one);
  actor.setText(TavWString(u"ab\nab"));
  actor.getTextSize(two);
  // A second line below the first: about a line higher, as wide.
  EXPECT_GT(two.y - one.y, 0.8f * poly->getLineHeight());
  EXPECT_NEAR(two.x, one.x, 0.01f);
  // Each unit of line spacing moves the second line down by the font's line height.
  TavVector2D spaced;
  actor.setLineSpacing(2.0f);
  actor.getTextSize(spaced);
  EXPECT_NEAR(spaced.y - two.y, poly->getLineHeight(), 0.01f);
  actor.setLineSpacing(1.0f);

  // Wrapping at the line length.
  actor.setText(TavWString(u"aaa bbb ccc ddd eee"));
  actor.setLineLength(120.0f);
  TavVector2D wrapped;
  actor.getTextSize(wrapped);
  EXPECT_LE(wrapped.x, 120.0f);
  EXPECT_GT(wrapped.y, 2.0f * poly->getLineHeight());
  EXPECT_GT(actor.measureTextWidth(actor.getText()), 120.0f);  // without the layout: one run

  // A short line over a long one: left-aligned it starts at the box's left, right-aligned it
  // ends at the box's right.
  actor.setText(TavWString(u"\u2588\n\u2588\u2588\u2588"));
  actor.setLineLength(400.0f);
  for (uint8_t flags : {uint8_t{0}, uint8_t{32}}) {
    SCOPED_TRACE(static_cast<int>(flags));
    actor.setTextFlags(flags);
    actor.setPosition(TavVector2D(flags ? 700.0f : 100.0f, 100.0f));
    TavVector2D size;
    actor.getTextSize(size);
    draw(actor);
    const float left = flags ? 700.0f - size.x : 100.0f;
    const int firstLine = 110;
    EXPECT_EQ(lit(static_cast<int>(left) + 3, firstLine), flags == 0);
    EXPECT_EQ(lit(static_cast<int>(left + size.x) - 3, firstLine), flags == 32);
    EXPECT_TRUE(lit(static_cast<int>(left) + 3, static_cast<int>(100.0f + size.y) - 3));
  }
}

TEST_F(TextActorTest, LineLengthAndSpacingNeedALayoutAndSurviveAFontChange) {
  GxActor2DText actor;
  setUp(actor, poly, u"some text", 100.0f, 100.0f, 0);
  EXPECT_EQ(actor.getLineLength(), -1.0f);
  EXPECT_EQ(actor.getLineSpacing(), -1.0f);
  actor.setLineLength(300.0f);
  actor.setLineSpacing(3.0f);
  actor.setLayout(1);
  EXPECT_EQ(actor.getLineLength(), 100.0f);  // FTGL's defaults
  EXPECT_EQ(actor.getLineSpacing(), 1.0f);
  actor.setLineLength(250.0f);
  actor.setLineSpacing(1.5f);
  actor.setLayout(1);  // a second request keeps the layout
  EXPECT_EQ(actor.getLineLength(), 250.0f);
  actor.setFont(small);
  draw(actor);
  EXPECT_EQ(actor.getLineLength(), 250.0f);
  EXPECT_EQ(actor.getLineSpacing(), 1.5f);
  actor.setLayout(7);  // not a mode
  EXPECT_TRUE(actor.hasLayout());
  actor.reset();
  EXPECT_FALSE(actor.hasLayout());
  EXPECT_EQ(actor.getText(), TavWString(u"some text"));
  EXPECT_EQ(actor.getFont(), small);
}

TEST_F(TextActorTest, EmptyTextsAndMissingFontsMeasureNothingAndDrawNothing) {
  GxActor2DText actor;
  TavVector2D size(5.0f, 5.0f);
  actor.setText(TavWString(u"text"));
  actor.getTextSize(size);
  EXPECT_EQ(size.x, 0.0f);
  EXPECT_EQ(size.y, 0.0f);
  EXPECT_EQ(actor.measureTextWidth(TavWString(u"text")), -1.0f);
  EXPECT_EQ(actor.getTextWidth(), -1.0f);
  actor.setPosition(TavVector2D(100.0f, 100.0f));
  draw(actor);  // no font: nothing, and no crash

  setUp(actor, poly, u"", 100.0f, 100.0f, 0);
  for (int mode : {0, 1}) {
    actor.setLayout(mode);
    actor.getTextSize(size);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
  }
  EXPECT_EQ(actor.measureTextWidth(TavWString()), 0.0f);
  draw(actor);
  EXPECT_TRUE(dark(103, 103));
}

TEST_F(TextActorTest, AccentedAndNonBmpTextIsMeasuredAsFreeTypeMeasuresItAndDrawn) {
  GxActor2DText actor;
  setUp(actor, poly, u"\U0001D538\u00c5", 400.0f, 300.0f, 17);
  FreeTypeOracle oracle(sansBytes(), 40);
  ASSERT_TRUE(oracle.ok);
  const FreeTypeOracle::Run want = oracle.run(U"\U0001D538\u00c5");
  EXPECT_NEAR(actor.getTextWidth(), want.upperX - want.lowerX, 0.01f);
  TavVector2D size;
  actor.getTextSize(size);
  EXPECT_NEAR(size.y, want.upperY - want.lowerY, 0.01f);
  // A lone surrogate measures as the replacement character.
  EXPECT_FLOAT_EQ(actor.measureTextWidth(TavWString(std::u16string{0xD835}.c_str())),
                  actor.measureTextWidth(TavWString(u"\ufffd")));
  draw(actor);
  int litCount = 0;
  for (int y = static_cast<int>(300.0f - size.y / 2.0f); y < static_cast<int>(300.0f + size.y / 2.0f); ++y)
    for (int x = static_cast<int>(400.0f - size.x / 2.0f); x < static_cast<int>(400.0f + size.x / 2.0f); ++x)
      litCount += lit(x, y) ? 1 : 0;
  EXPECT_GT(litCount, 200);
  EXPECT_TRUE(dark(static_cast<int>(400.0f - size.x / 2.0f) - 3, 300));
}

TEST_F(TextActorTest, ATextureFontStillDrawsAndMeasuresAfterTheWindowIsRecreated) {
  // An "O": a glyph texture draws a ring with a dark middle, where a texture that is gone would
  // leave a solid quad.
  GxActor2DText single, laidOut;
  setUp(single, tex, u"O", 200.0f, 200.0f, 0);
  setUp(laidOut, tex, u"O O", 600.0f, 200.0f, 0);
  laidOut.setLayout(1);
  laidOut.setLineLength(333.0f);
  laidOut.setLineSpacing(1.25f);
  TavVector2D before, ring;
  laidOut.getTextSize(before);
  single.getTextSize(ring);
  const int middleX = static_cast<int>(200.0f + ring.x / 2.0f), middleY = static_cast<int>(200.0f + ring.y / 2.0f);
  auto expectRing = [&](int x0) {
    EXPECT_TRUE(lit(x0 + 2, middleY));
    EXPECT_TRUE(dark(x0 + middleX - 200, middleY));
  };
  draw(single);
  expectRing(200);

  ASSERT_TRUE(reopenWindow());
  graphics->forgetGLState();
  GxFontResource::rebuildTextureFonts();
  // The layout still holds the deleted font object: measuring must follow the new one.
  TavVector2D after;
  laidOut.getTextSize(after);
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
  EXPECT_EQ(laidOut.getLineLength(), 333.0f);
  EXPECT_EQ(laidOut.getLineSpacing(), 1.25f);
  draw(single);
  expectRing(200);
  draw(laidOut);
  expectRing(600);
}

// Where the driver takes the colour through lighting (llvmpipe, GLDriverQuirks), a texture
// font's glyphs take the text's colour and alpha whatever fixed-function lighting the frame left
// behind (a 3D layer's lights, its ambient, a material's glow), and that state is as it was
// afterwards. (The plain path takes the current colour, with lighting off as a 2D layer sets it.)
TEST_F(TextActorTest, ATextureFontsGlyphsShowTheTextsColourWhateverLightingWasLeftOn) {
  GLDriverQuirks colourThroughLighting;
  colourThroughLighting.colourOnVertices = true;
  graphics->setDriverQuirksForTest(colourThroughLighting);
  const GLfloat red[4] = {1.0f, 0.0f, 0.0f, 1.0f}, blue[4] = {0.0f, 0.0f, 0.6f, 1.0f};
  const GLfloat green[4] = {0.0f, 0.7f, 0.0f, 1.0f};
  struct Case {
    TavColour colour;
    bool leftLit;
  };
  const Case cases[] = {{TavColour(255, 255, 255, 255), false},
                        {TavColour(51, 77, 178, 255), true},
                        {TavColour(200, 120, 30, 128), true},
                        {TavColour(10, 250, 90, 64), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b) << ","
                                    << int(c.colour.a) << (c.leftLit ? " lit" : ""));
    if (c.leftLit) {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, blue);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, green);
    }
    GxActor2DText actor;
    setUp(actor, tex, kBlock, 300.0f, 300.0f, 0);
    actor.setColor(c.colour);
    TavVector2D size;
    actor.getTextSize(size);
    draw(actor);
    // The block over black, blended by its alpha.
    const Pixel inside = readPixel(static_cast<int>(300.0f + size.x / 2.0f), static_cast<int>(300.0f + size.y / 2.0f));
    const float a = c.colour.a / 255.0f;
    EXPECT_NEAR(inside.r, c.colour.r * a, 1.5f);
    EXPECT_NEAR(inside.g, c.colour.g * a, 1.5f);
    EXPECT_NEAR(inside.b, c.colour.b * a, 1.5f);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.leftLit);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, c.leftLit);
    GLfloat emission[4] = {0, 0, 0, 0};
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    EXPECT_EQ(emission[1], c.leftLit ? 0.7f : 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    // OpenGL's defaults again.
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  }
}

}  // namespace
