// Materials: reading the "shader" object, the layer mask, and apply/restore through the OpenGL
// state of each texture unit and the pixels of a drawn mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/files/JOM.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxMesh.h"
#include "tests/graphics/image/ImageResourceFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// Owns the parsed document for one test. The pointer from get() leads into that document, so a Doc
// must stay in scope while the object is being read. A text that does not parse fails the test
// with the text printed.
struct Doc {
  JOM doc;
  explicit Doc(const std::string& json) {
    JOM::StringReader reader(json.data(), json.size());
    EXPECT_TRUE(doc.parse(reader)) << json;
  }
  const JOM::Object* get() const { return doc.getRoot(); }
};

// Allocations made through the engine's heaps so far (every operator new goes through them).
uint64_t engineAllocations() {
  // Sums running totals over the heaps, passing over indices that have no simple heap. Two
  // readings with the same sum mean that nothing was allocated in between, even if it was freed
  // again at once.
  uint64_t total = 0;
  for (int32_t h = 0; h < MemoryCore::getHeapCount(); ++h) {
    if (SimpleHeap* heap = MemoryCore::getSimpleHeap(h)) total += heap->getTotalAllocations();
  }
  return total;
}

bool same(const TavColour& c, int r, int g, int b, int a) { return c.r == r && c.g == g && c.b == b && c.a == a; }

TEST(GxGeomShaderTest, WithoutLayersTheDefaultsStayEvenWithColourKeys) {
  // The object has no "layers" key, and that alone makes the shader pass over the rest: alphacmp
  // stays at -1 instead of 4, diffuse stays black instead of white, and the lighting flags stay 0
  // instead of 3.
  Doc d(R"({"diffuse": [1, 1, 1], "alphacmp": 4, "baseblend": ["SRC", "DEST"], "lightingFlags": 3})");
  GxGeomShader shader(d.get());
  EXPECT_TRUE(same(shader.getAmbient(), 255, 255, 255, 255));
  EXPECT_TRUE(same(shader.getEmissive(), 0, 0, 0, 255));
  EXPECT_TRUE(same(shader.getDiffuse(), 0, 0, 0, 255));
  EXPECT_TRUE(same(shader.getSpecular(), 0, 0, 0, 255));
  EXPECT_EQ(shader.getAlphaCompare(), -1);
  EXPECT_EQ(shader.getBlendSource(), 1);
  EXPECT_EQ(shader.getBlendDestination(), 0);
  EXPECT_EQ(shader.getLightingFlags(), 0);
  EXPECT_EQ(shader.getLayerCount(), 0);
  // A null object gives the same defaults as an object without layers.
  GxGeomShader none(static_cast<const JOM::Object*>(nullptr));
  EXPECT_TRUE(same(none.getAmbient(), 255, 255, 255, 255));
  // The constructor taking a count makes that many default layers: white, with no transform.
  GxGeomShader three(3u);
  ASSERT_EQ(three.getLayerCount(), 3);
  EXPECT_TRUE(same(three.getLayer(2)->colour, 255, 255, 255, 255));
  EXPECT_EQ(three.getLayer(2)->transform, nullptr);
}

TEST(GxGeomShaderTest, WithLayersEveryKeyIsRead) {
  // An empty "layers" array is enough to have the other keys read. The values differ from the
  // defaults, so a key that was passed over would show.
  Doc d(R"({"layers": [], "diffuse": [1, 0.5, 0], "specular": [0.2, 0.4, 0.6, 0.8], "specularPower": 12.5,
            "lightingFlags": 65539.7, "alphacmp": 7, "baseblend": ["SRC", "ONE", "DEST"]})");
  GxGeomShader shader(d.get());
  EXPECT_TRUE(same(shader.getAmbient(), 0, 0, 0, 255));  // absent: black
  // A channel is the value times 255 with the fraction dropped: 0.5 gives 127.5 and so 127. A
  // colour of three values gets alpha 255, while the four-value specular below brings its own: 0.8
  // x 255 = 204.
  EXPECT_TRUE(same(shader.getDiffuse(), 255, 127, 0, 255));
  EXPECT_TRUE(same(shader.getSpecular(), 51, 102, 153, 204));
  EXPECT_EQ(shader.getSpecularPower(), 12.5f);
  // 65539.7 first loses its fraction, then everything above bit 15: 65539 - 65536 = 3.
  EXPECT_EQ(shader.getLightingFlags(), 3);  // low 16 bits of 65539
  EXPECT_EQ(shader.getAlphaCompare(), 7);
  EXPECT_EQ(shader.getBlendSource(), 4);
  EXPECT_EQ(shader.getBlendDestination(), 5);

  // A blend name that is not known leaves both factors at their defaults, the same pair as without
  // layers.
  Doc unknown(R"({"layers": [], "baseblend": ["MAUVE"]})");
  GxGeomShader kept(unknown.get());
  EXPECT_EQ(kept.getBlendSource(), 1);
  EXPECT_EQ(kept.getBlendDestination(), 0);
}

// Out-of-range values wrap instead of being clamped. 1.5 x 255 = 382.5, cut to 382, less 256 is
// 126; -0.5 x 255 is cut to -127, which is 129 in eight bits; 2.0 gives 510 - 256 = 254. Huge
// values, infinities and NaN must give 0, because C++ leaves converting them straight to an
// integer undefined.
TEST(GxGeomShaderTest, ColourChannelsKeepTheLowEightBits) {
  struct Case {
    double value;
    int want;
  } cases[] = {{0, 0}, {1, 255}, {0.5, 127}, {1.5, 126}, {-0.5, 129}, {1e30, 0}, {-1e300, 0}, {NAN, 0},
               {INFINITY, 0}, {2.0, 254}};
  for (const Case& c : cases) EXPECT_EQ(GxGeomShader::colourChannel(c.value), c.want) << c.value;
}

TEST(GxGeomShaderTest, LayersTheirFlagsAndTheMask) {
  LogCapture log;
  // Four entries for four layers: a full one, one with flags but no bitmap, one that is not an
  // object, and one with a transform. The bad entry still takes its place, so the last layer keeps
  // index 3.
  Doc d(R"({"layers": [
      {"type": 9, "blend": 3, "bitmap": "WOOD_AND_A_LONG_NAME", "wrap_u": 1, "wrap_v": 0, "min_filter": 2,
       "mag_filter": 1, "mip": true, "channel": "uv0", "colour": [0.5, 1, 1]},
      {"wrap_u": 1, "mip": true, "channel": "uv1", "colour": [1, 0]},
      7,
      {"bitmap": "B", "channel": "uv0", "transform": [2,0,0,0, 0,2,0,0, 0,0,1,0, 0.5,0,0,1]}]})");
  GxGeomShader shader(d.get());
  EXPECT_TRUE(shader.isValid());
  ASSERT_EQ(shader.getLayerCount(), 4);
  const GxGeomShader::Layer* a = shader.getLayer(0);
  EXPECT_EQ(a->type, 9);
  EXPECT_EQ(a->blend, 3);
  EXPECT_STREQ(a->bitmap, "WOOD_AND_A_LONG");  // 15 bytes kept
  // wrap_v is 0 and so adds no flag, while min_filter 2 and mag_filter 1 both count as linear.
  EXPECT_EQ(a->flags, GxGeomShader::kRepeatU | GxGeomShader::kLinearMin | GxGeomShader::kLinearMag |
                          GxGeomShader::kMipmaps);
  EXPECT_TRUE(same(a->colour, 127, 255, 255, 255));
  EXPECT_EQ(shader.getLayer(1)->flags, 0u);  // no bitmap: the flags are not read
  EXPECT_TRUE(same(shader.getLayer(1)->colour, 255, 255, 255, 255));  // short colour: kept
  EXPECT_EQ(shader.getLayer(2)->bitmap[0], '\0');  // not an object: a default layer
  ASSERT_NE(shader.getLayer(3)->transform, nullptr);
  // Element 12 is the x translation in OpenGL's column-major order, so the sixteen numbers are
  // kept in the order of the file.
  EXPECT_EQ((*shader.getLayer(3)->transform)[12], 0.5f);
  // Bit n stands for layer n. Layers 0 and 3 name "uv0": 1 + 8 = 9. Layer 1 names "uv1" and gives
  // 2, although it has no bitmap.
  EXPECT_EQ(shader.getLayerMask("uv0"), 0x9u);
  EXPECT_EQ(shader.getLayerMask("uv1"), 0x2u);
  // The channel name is compared with its case, and a null name matches no layer, not even those
  // without a channel.
  EXPECT_EQ(shader.getLayerMask("UV0"), 0u);
  EXPECT_EQ(shader.getLayerMask(nullptr), 0u);
  EXPECT_TRUE(log.contains("fewer than 3"));
}

TEST(GxGeomShaderTest, AShortTransformRefusesTheModel) {
  LogCapture log;
  // A transform needs 16 numbers. Unlike a short colour, which leaves the default in place, a
  // short transform makes the whole shader invalid.
  Doc d(R"({"layers": [{"transform": [1, 0, 0]}]})");
  GxGeomShader shader(d.get());
  EXPECT_FALSE(shader.isValid());
  // The vertices and indices of this model are good, so the transform in its strip's shader is the
  // one reason for the refusal. The mesh then keeps nothing, not even the attribute.
  Doc model(R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [0, 1]]}],
    "strips": [{"shader": {"layers": [{"transform": [1, 0, 0]}]}, "tri3IA": [0, 1, 2]}]})");
  GxMesh mesh(model.get());
  EXPECT_EQ(mesh.getAttributeCount(), 0);
  EXPECT_EQ(mesh.getIndexSetCount(), 0);
  EXPECT_TRUE(log.contains("fewer than 16"));
}

// Two solid images "RED" and "GREEN" as loaded image resources, so findTexture knows them.
class ShaderApplyTest : public ImageResourceFixture {
protected:
  // The base set-up comes first because it provides the resources and graphics used here. The
  // images are written before the package is loaded, and they are then found by file name in
  // capitals without the extension: "Tex/red.png" as "RED".
  void SetUp() override {
    ImageResourceFixture::SetUp();
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    writeSolid("Tex/red.png", red);
    writeSolid("Tex/green.png", green);
    const uint8_t blue[4] = {0, 0, 255, 255};
    writeSolid("Tex/blue.png", blue);
    resources->loadPackage(TavWString("Tex"), false, false);
    ASSERT_NE(graphics->findTexture("RED"), nullptr);
    ASSERT_NE(graphics->findTexture("GREEN"), nullptr);
  }
  // The OpenGL state left by a material would carry over into the next test, so the client arrays,
  // lighting and colour tracking are turned off while the fixture's graphics object still exists,
  // before the base tears it down.
  void TearDown() override {
    graphics->resetClientStates();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    ImageResourceFixture::TearDown();
  }
  void writeSolid(const char* path, const uint8_t rgba[4]) {
    std::vector<uint8_t> pixels;
    // Sixteen copies fill the 4 by 4 image. With every pixel alike, the sampled colour does not
    // depend on coordinates or filtering.
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
    writeData(path, imagewriters::encodePng(4, 4, pixels.data(), true));
  }
  // Texture environment state belongs to the active unit, so the unit is selected for the query.
  // Unit 0 is selected again afterwards, because the tests go on to use it without choosing it.
  static GLint envOf(uint32_t unit, GLenum what) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint v = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, what, &v);
    glActiveTexture(GL_TEXTURE0);
    return v;
  }
  static bool enabledOn(uint32_t unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const bool on = glIsEnabled(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    return on;
  }
  // Asks each fixed-function unit, including those past the layers, so that a modulating stage
  // left on after restore is found as well.
  static bool anyUnitOn() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = 0; u < units; ++u)
      if (enabledOn(static_cast<uint32_t>(u))) return true;
    return false;
  }
};

// Two layers that both replace: neither lets the incoming colour through, which is the case that
// needs an extra stage for a draw colour other than white.
const char* kTwoReplacing = R"({"layers": [{"bitmap": "RED", "blend": 0}, {"bitmap": "GREEN", "blend": 0}]})";

TEST_F(ShaderApplyTest, TwoBlendZeroLayersReplaceAndGreyAddsTheModulatingStage) {
  Doc d(kTwoReplacing);
  GxGeomShader shader(d.get());
  // The draw colour has to be set before apply, which works out from it the base colour and
  // whether the extra stage is needed.
  graphics->setDrawColour(TavColour(255, 255, 255, 255));
  shader.apply();
  EXPECT_EQ(graphics->getTextureUnitCount(), 2);
  EXPECT_EQ(envOf(0, GL_TEXTURE_ENV_MODE), GL_REPLACE);
  EXPECT_EQ(envOf(1, GL_TEXTURE_ENV_MODE), GL_REPLACE);
  // White draw colour and white layer colours: the base stays white, no extra stage.
  EXPECT_FALSE(enabledOn(2));
  shader.restore();
  EXPECT_FALSE(anyUnitOn());

  // With a grey base the replacing units would lose the draw colour, so the unit after the last
  // layer multiplies the previous result by it. Two layers sit on units 0 and 1, which puts the
  // stage on unit 2.
  graphics->setDrawColour(TavColour(128, 128, 128, 255));
  shader.apply();
  EXPECT_TRUE(enabledOn(2));
  EXPECT_EQ(envOf(2, GL_TEXTURE_ENV_MODE), GL_COMBINE);
  EXPECT_EQ(envOf(2, GL_COMBINE_RGB), GL_MODULATE);
  EXPECT_EQ(envOf(2, GL_SOURCE1_RGB), GL_PREVIOUS);
  EXPECT_EQ(graphics->getTextureUnitCount(), 2);  // the stage is not counted
  // restore must also turn off the uncounted stage and set unit 0 back to GL_MODULATE, or the next
  // textured draw would ignore its colour.
  shader.restore();
  EXPECT_FALSE(anyUnitOn());
  EXPECT_EQ(envOf(0, GL_TEXTURE_ENV_MODE), GL_MODULATE);

  // A single blend-0 layer modulates instead of replacing, so unit 0 applies the grey itself and
  // no stage is added.
  Doc single(R"({"layers": [{"bitmap": "RED", "blend": 0}]})");
  GxGeomShader one(single.get());
  graphics->setDrawColour(TavColour(128, 128, 128, 255));
  one.apply();
  EXPECT_EQ(envOf(0, GL_TEXTURE_ENV_MODE), GL_MODULATE);
  EXPECT_FALSE(enabledOn(1));
  one.restore();
}

TEST_F(ShaderApplyTest, UnitStateFollowsTheLayer) {
  // The first layer's texture is unknown but its grey colour still counts: it is the one colour
  // here that is not white, and it makes the base grey. The other three layers move down to units
  // 0, 1 and 2.
  Doc d(R"({"layers": [
      {"bitmap": "NOPE", "colour": [0.5, 0.5, 0.5]},
      {"bitmap": "RED", "blend": 2, "wrap_u": 1, "min_filter": 1, "mag_filter": 1, "channel": "uv",
       "transform": [2,0,0,0, 0,3,0,0, 0,0,1,0, 0,0,0,1]},
      {"bitmap": "GREEN", "blend": 8, "type": 7},
      {"bitmap": "BLUE", "blend": 3}]})");
  GxGeomShader shader(d.get());
  Doc model(R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0]]},
                           {"name": "uv", "type": 1, "usage": 2, "data": [[0, 0]]}], "strips": []})");
  GxMesh mesh(model.get());
  // The mesh must be current before apply, because a layer's channel name is looked up among its
  // attributes. "uv" is attribute 1; the layer without a channel gets -1.
  graphics->setCurrentMesh(&mesh);
  graphics->setDrawColour(TavColour(255, 255, 255, 255));
  TavMatrix3D modelMatrix;
  modelMatrix[12] = 5.0f;
  graphics->getModelMatrix() = modelMatrix;
  shader.apply();
  ASSERT_EQ(graphics->getTextureUnitCount(), 3);  // the unknown texture takes no unit
  EXPECT_EQ(graphics->getTextureUnitAttribute(0), 1);
  EXPECT_EQ(graphics->getTextureUnitAttribute(1), -1);
  // Each blend value sets up its unit differently: 2 adds, 8 takes the texture's colour in place
  // of the previous one, and 3 mixes two colours by a third source.
  EXPECT_EQ(envOf(0, GL_TEXTURE_ENV_MODE), GL_ADD);
  EXPECT_EQ(envOf(1, GL_TEXTURE_ENV_MODE), GL_COMBINE);
  EXPECT_EQ(envOf(1, GL_COMBINE_RGB), GL_REPLACE);
  EXPECT_EQ(envOf(1, GL_SOURCE0_ALPHA), GL_TEXTURE);
  // Blend 3 after a blend-8 unit: source 2 is the primary colour, the alpha from the texture.
  EXPECT_EQ(envOf(2, GL_COMBINE_RGB), GL_INTERPOLATE);
  EXPECT_EQ(envOf(2, GL_SOURCE2_RGB), GL_PRIMARY_COLOR);
  EXPECT_EQ(envOf(2, GL_SOURCE0_ALPHA), GL_TEXTURE);
  // Blend 2 at position 1 clears single-modulate and the base colour is grey: the stage on 3.
  EXPECT_TRUE(enabledOn(3));

  // Wrap and filter modes belong to the texture bound on the active unit, so unit 0 is selected to
  // read those of "RED". wrap_u is 1 and repeats; wrap_v is absent and clamps to the edge.
  glActiveTexture(GL_TEXTURE0);
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
  EXPECT_EQ(v, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
  EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // Elements 0 and 5 are the x and y scales of the layer's own transform.
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 3.0f);
  glActiveTexture(GL_TEXTURE1);
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[12], 5.0f);  // type 7: the model matrix follows
  // "GREEN" names no filter and gets GL_NEAREST, so the linear filter of the layer before it has
  // not spread.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
  EXPECT_EQ(v, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  shader.restore();
  EXPECT_FALSE(anyUnitOn());
  // The mesh is a local of this test, so the manager must let go of it before it is destroyed.
  graphics->setCurrentMesh(nullptr);
}

TEST_F(ShaderApplyTest, ApplyAndRestoreAllocateNothing) {
  Doc d(kTwoReplacing);
  GxGeomShader shader(d.get());
  // Grey makes each apply set up the extra stage too, so that path is measured along with the two
  // layers.
  graphics->setDrawColour(TavColour(128, 128, 128, 255));
  shader.apply();  // a first apply may meet lazily made state
  shader.restore();
  // Read after the warm-up round, so the ten rounds that follow have to leave the total exactly as
  // it was.
  const uint64_t before = engineAllocations();
  for (int i = 0; i < 10; ++i) {
    shader.apply();
    shader.restore();
  }
  EXPECT_EQ(engineAllocations(), before);
}

TEST_F(ShaderApplyTest, LightingFlagsSetTheMaterial) {
  // The empty "layers" array is needed for the material keys to be read at all. With no bitmap in
  // it, texturing stays off.
  Doc d(R"({"layers": [], "lightingFlags": 3, "emissive": [0.2, 0, 0], "ambient": [1, 1, 1],
            "diffuse": [0, 1, 0], "specular": [0, 0, 1], "specularPower": 20})");
  GxGeomShader shader(d.get());
  graphics->setDrawColour(TavColour(255, 255, 255, 255));
  shader.apply();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat c[4];
  glGetMaterialfv(GL_FRONT, GL_EMISSION, c);
  // The colour passes through eight bits on its way: 0.2 becomes 51, and OpenGL gets 51 / 255.
  EXPECT_NEAR(c[0], 51 / 255.0f, 1e-3);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, c);  // the base colour is white: as given
  EXPECT_NEAR(c[1], 1.0f, 1e-3);
  // Read from the back face, where the others are read from the front, so the material has to be
  // set for both.
  glGetMaterialfv(GL_BACK, GL_SPECULAR, c);
  EXPECT_NEAR(c[2], 1.0f, 1e-3);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, c);
  EXPECT_EQ(c[0], 20.0f);
  GLint tracked = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &tracked);
  EXPECT_EQ(tracked, GL_SPECULAR);
  shader.restore();

  // Without lighting flags, apply must itself leave lighting and colour tracking off after the lit
  // material before it.
  Doc none(R"({"layers": []})");
  GxGeomShader unlit(none.get());
  unlit.apply();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  unlit.restore();
}

TEST_F(ShaderApplyTest, ATwoLayerQuadDrawsTheHandWorkedColour) {
  // Layer 0 red modulated, layer 1 green added (blend 2), under a grey draw colour of 128.
  Doc model(R"({"vattrs": [
      {"name": "pos", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [1, 1], [0, 1]]},
      {"name": "uv", "type": 1, "usage": 2, "data": [[0, 0], [1, 0], [1, 1], [0, 1]]}],
    "strips": [{"shader": {"layers": [{"bitmap": "RED", "blend": 1, "channel": "uv"},
                                      {"bitmap": "GREEN", "blend": 2, "channel": "uv"}]},
                "tri3IA": [0, 1, 2, 0, 2, 3]}]})");
  GxMesh mesh(model.get());
  ASSERT_EQ(mesh.getIndexSetCount(), 1);
  // The mesh records which units read each attribute: both layers name "uv", so bits 0 and 1 are
  // set on attribute 1.
  EXPECT_EQ(mesh.getAttribute(1)->textureUnitMask, 0x3u);
  // The unit square is scaled by 20 and moved to (300, 300), so it covers 300 to 320 each way:
  // (310, 310) lies inside and (325, 310) outside.
  graphics->drawMesh(&mesh, TavMatrix2D(20.0f, 0.0f, 0.0f, 20.0f, 300.0f, 300.0f), TavColour(128, 128, 128, 128));
  // Base colour 128 (white x (128 + 1) >> 8). Unit 0: red x 128 = (128, 0, 0, 128); unit 1
  // adds green (alpha multiplies): (128, 255, 0, 128); layer 1 does not modulate and the base is
  // not white, so unit 2 modulates by the base again: (64, 128, 0, 64).
  const Pixel p = readPixel(310, 310);
  // A tolerance of 1 allows for rounding in the multiplications: 128 x 128 / 255 is 64.25.
  EXPECT_TRUE(near(p, Pixel{64, 128, 0, 64}, 1)) << int(p.r) << " " << int(p.g) << " " << int(p.b) << " " << int(p.a);
  EXPECT_EQ(readPixel(325, 310), (Pixel{0, 0, 0, 255}));
  EXPECT_FALSE(anyUnitOn());
}

}  // namespace
