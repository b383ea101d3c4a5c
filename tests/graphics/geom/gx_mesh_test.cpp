// Meshes from code and from JSON models (the checks that refuse a bad model), the attribute
// look-ups, drawMesh's pixels and the mesh actor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/JOM.h"
#include "engine/graphics/actors/GxActor2DMesh.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// The model object of a JSON text (kept alive by the document).
struct Model {
  // The object from get() lives inside this document, so a Model has to stay in scope while a mesh
  // is built from it.
  JOM doc;
  explicit Model(const std::string& json) {
    JOM::StringReader reader(json.data(), json.size());
    EXPECT_TRUE(doc.parse(reader)) << json;
  }
  const JOM::Object* get() const { return doc.getRoot(); }
};

// A unit square of two triangles: positions (type 1), texture coordinates (type 1).
const char* kSquare = R"({"vattrs": [
    {"name": "pos", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [1, 1], [0, 1]]},
    {"name": "uv", "type": 1, "usage": 2, "data": [[0, 0], [1, 0], [1, 1], [0, 1]]}],
  "strips": [{"shader": {}, "tri3IA": [0, 1, 2, 0, 2, 3]}]})";

TEST(GxMeshTest, AJsonSquare) {
  Model model(kSquare);
  GxMesh mesh(model.get());
  // A mesh read from JSON owns its shaders as well as its arrays, because it made them itself. A
  // mesh built in code owns just the arrays.
  EXPECT_EQ(mesh.getOwnership(), GxMesh::kOwnsArrays | GxMesh::kOwnsShaders);
  ASSERT_EQ(mesh.getAttributeCount(), 2);
  EXPECT_STREQ(mesh.getAttribute(0)->name, "pos");
  // Type 1 is two floats to a vertex, 8 bytes.
  EXPECT_EQ(mesh.getAttribute(0)->elementSize, 8);
  EXPECT_EQ(mesh.getVertexCount(), 4u);
  ASSERT_EQ(mesh.getIndexSetCount(), 1);
  // An empty "shader" object still makes a shader, one with the defaults.
  EXPECT_NE(mesh.getIndexSet(0)->shader, nullptr);
  EXPECT_EQ(mesh.getIndexSet(0)->triangleCount, 2);
  EXPECT_EQ(mesh.getIndexCount(), 6u);
  // The model has no "stripgroups", and its one strip reads as a group of 1.
  EXPECT_EQ(mesh.getStripGroup(0), 1);
  EXPECT_EQ(mesh.getBoundsMax().x, 1.0f);
  EXPECT_EQ(mesh.getBoundsMax().y, 1.0f);
  TavVector3D p;
  mesh.getVertexPosition(2, p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 1.0f);
  // The positions have two components, so z reads as 0.
  EXPECT_EQ(p.z, 0.0f);
}

TEST(GxMeshTest, IndexSetsRunThroughOneBuffer) {
  // "tri3IA" of 7 gives 2 triangles and its 7th index still takes a place; the strip follows it.
  // A "triStripIA" of 2 gives no strip triangles but still advances the total by 2.
  Model model(R"({"vattrs": [{"name": "p", "type": 2, "usage": 0, "data": [[0], [1], [2], [3], [4]]}],
    "strips": [{"tri3IA": [0, 1, 2, 2, 3, 4, 4], "triStripIA": [0, 1, 2, 3]},
               {"tri3IA": [1, 2, 3], "triStripIA": [3, 4]},
               {"tri3IA": [0, 0, 0]}],
    "stripgroups": [2, 1, 7]})");
  // The sets lie one behind the other, each with its list and then its strip. The first takes 7 +
  // 4 entries, so the second starts at 11; that takes 3 + 2, so the third starts at 16 and ends
  // the buffer at 19. A strip of n indices makes n - 2 triangles: 4 give 2, and 2 give none.
  GxMesh mesh(model.get());
  ASSERT_EQ(mesh.getIndexSetCount(), 3);
  const GxMesh::IndexSet* a = mesh.getIndexSet(0);
  EXPECT_EQ(a->first, 0);
  EXPECT_EQ(a->triangleCount, 2);
  EXPECT_EQ(a->stripStart, 7);
  EXPECT_EQ(a->stripTriangleCount, 2);
  const GxMesh::IndexSet* b = mesh.getIndexSet(1);
  EXPECT_EQ(b->first, 11);
  EXPECT_EQ(b->triangleCount, 1);
  EXPECT_EQ(b->stripStart, 14);
  EXPECT_EQ(b->stripTriangleCount, 0);
  EXPECT_EQ(mesh.getIndexSet(2)->first, 16);
  ASSERT_EQ(mesh.getIndexCount(), 19u);
  // Entry 6 is the seventh list index, which belongs to no triangle, and entry 7 is the first of
  // the strip. Entry 15 is the last of the second set's strip, which begins at 14.
  EXPECT_EQ(mesh.getIndices()[6], 4);
  EXPECT_EQ(mesh.getIndices()[7], 0);
  EXPECT_EQ(mesh.getIndices()[15], 4);
  // Group values are kept as the file gives them: the 7 stays, although the model has three
  // strips.
  EXPECT_EQ(mesh.getStripGroup(0), 2);
  EXPECT_EQ(mesh.getStripGroup(2), 7);
}

TEST(GxMeshTest, RowsOfEachTypeAndLongNames) {
  Model model(R"({"vattrs": [
      {"name": "abcdefghijklmnopqrst", "type": 3, "usage": 0, "data": [[1.9, -2, 70000]]},
      {"name": "c", "type": 6, "usage": 3, "data": [[255, 128, "7", 300]]}],
    "strips": [], "skin": {"sets": [1, 2], "idx": [3, 4, 5]}, "rig": {}})");
  // The "strips" array is empty but present, so the attributes are kept and there are no index
  // sets.
  GxMesh mesh(model.get());
  ASSERT_EQ(mesh.getAttributeCount(), 2);
  EXPECT_STREQ(mesh.getAttribute(0)->name, "abcdefghijklmno");  // 20 characters cut to 15
  // The data is a byte array, so the values are copied out rather than read through a cast
  // pointer.
  int16_t shorts[3];
  std::memcpy(shorts, mesh.getAttribute(0)->data, sizeof shorts);
  EXPECT_EQ(shorts[0], 1);  // truncated
  EXPECT_EQ(shorts[1], -2);
  // Too large a number keeps its low bits: 70000 - 65536 = 4464 as a 16-bit value, and in the byte
  // row below 300 - 256 = 44.
  EXPECT_EQ(shorts[2], static_cast<int16_t>(70000));
  const uint8_t* bytes = mesh.getAttribute(1)->data;
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[2], 7);  // a string holding a number reads as that number
  EXPECT_EQ(bytes[3], static_cast<uint8_t>(300));
  TavVector3D p;
  mesh.getVertexPosition(0, p);
  // Position look-up converts from the stored type, so the shorts come back as floats, with the
  // 1.9 already cut to 1.
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, -2.0f);
  // An empty "rig" object is enough for the mesh to have a rig.
  EXPECT_NE(mesh.getRig(), nullptr);
  // The two skin lists have their own lengths, here 2 and 3, and neither is cut to the other.
  ASSERT_EQ(mesh.getSkinSetCount(), 2u);
  EXPECT_EQ(mesh.getSkinSets()[1], 2);
  ASSERT_EQ(mesh.getSkinIndexCount(), 3u);
  EXPECT_EQ(mesh.getSkinIndices()[2], 5);
}

TEST(GxMeshTest, BadModelsAreRefusedWhole) {
  // Each model has one fault. Several have it after good data, such as a second row, a second
  // attribute or a later index, so the check has to go through everything. An index is measured
  // against the shortest attribute: with three positions but one colour, index 1 is already too
  // high. A list or strip too short to make a triangle has its indices checked as well.
  const struct Case {
    const char* what;
    const char* json;
  } cases[] = {
      {"type outside the table",
       R"({"vattrs": [{"name": "p", "type": 7, "usage": 0, "data": [[0, 0]]}], "strips": []})"},
      {"negative type", R"({"vattrs": [{"name": "p", "type": -1, "usage": 0, "data": []}], "strips": []})"},
      {"row longer than its type",
       R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 1, 1]]}], "strips": []})"},
      {"row shorter than its type",
       R"({"vattrs": [{"name": "p", "type": 0, "usage": 0, "data": [[0, 0]]}], "strips": []})"},
      {"row that is not an array",
       R"({"vattrs": [{"name": "p", "type": 2, "usage": 0, "data": [[0], 5]}], "strips": []})"},
      {"index beyond the vertices",
       R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [1, 1]]}],
           "strips": [{"tri3IA": [0, 1, 3]}]})"},
      {"index beyond a shorter colour array",
       R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [1, 1]]},
                      {"name": "c", "type": 6, "usage": 3, "data": [[1, 2, 3, 4]]}],
           "strips": [{"tri3IA": [0, 1, 2]}]})"},
      {"negative index",
       R"({"vattrs": [{"name": "p", "type": 2, "usage": 0, "data": [[0]]}], "strips": [{"triStripIA": [-1]}]})"},
      {"fractional index",
       R"({"vattrs": [{"name": "p", "type": 2, "usage": 0, "data": [[0], [1]]}], "strips": [{"tri3IA": [0.5]}]})"},
      {"vertex attribute not an object", R"({"vattrs": [3], "strips": []})"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the message of an earlier refusal cannot stand in for a
    // missing one.
    LogCapture log;
    Model model(c.json);
    GxMesh mesh(model.get());
    // What was read before the fault is dropped too: the good position array in front of the short
    // colour array does not survive.
    EXPECT_EQ(mesh.getAttributeCount(), 0) << c.what;
    EXPECT_EQ(mesh.getIndexSetCount(), 0) << c.what;
    EXPECT_EQ(mesh.getIndexCount(), 0u) << c.what;
    EXPECT_TRUE(log.contains("ERROR: GxMesh: model refused")) << c.what;
  }
}

TEST(GxMeshTest, CountsBeyondSixteenBitsAreRefused) {
  // 65536 rows of one value, and an index buffer of 65536 entries over two strips.
  std::string rows = "[0]";
  // The first row is there already, so the loop brings the count to exactly 65536, one more than
  // 16 bits can hold.
  for (int i = 1; i < 65536; ++i) rows += ",[0]";
  std::string indices = "0";
  // Each strip's 40000 entries fit in 16 bits, but the two together make 80000. The limit has to
  // be checked on the running total, not on each strip.
  for (int i = 1; i < 40000; ++i) indices += ",0";
  const std::string tooManyRows =
      R"({"vattrs": [{"name": "p", "type": 5, "usage": 0, "data": [)" + rows + "]}], \"strips\": []}";
  const std::string tooManyIndices = R"({"vattrs": [{"name": "p", "type": 5, "usage": 0, "data": [[0]]}],
      "strips": [{"tri3IA": [)" + indices + "]}, {\"tri3IA\": [" + indices + "]}]}";
  for (const std::string* json : {&tooManyRows, &tooManyIndices}) {
    LogCapture log;
    Model model(*json);
    GxMesh mesh(model.get());
    EXPECT_EQ(mesh.getAttributeCount(), 0);
    EXPECT_EQ(mesh.getIndexCount(), 0u);
    EXPECT_TRUE(log.contains("ERROR: GxMesh: model refused"));
  }
}

TEST(GxMeshTest, WithoutStripsOrAttributesTheMeshIsEmpty) {
  // The attribute is good but the "strips" key is absent. That gives an empty mesh without an
  // error, unlike a refused model, and unlike an empty "strips" array, with which the attributes
  // stay.
  Model model(R"({"vattrs": [{"name": "p", "type": 2, "usage": 0, "data": [[0]]}]})");
  LogCapture log;
  GxMesh mesh(model.get());
  EXPECT_EQ(mesh.getAttributeCount(), 0);
  EXPECT_FALSE(log.contains("ERROR"));
  GxMesh none(static_cast<const JOM::Object*>(nullptr));
  EXPECT_EQ(none.getIndexSetCount(), 0);
}

// The plain usage gives the rank among attributes of that usage: "uv1" is the second texture
// coordinate, so 1, although it is fourth in the table. With 0x8000 added to the usage the answer
// is the table index, 3. A name that is not found gives -1.
TEST(GxMeshTest, FindAttributeByUsageRankOrTableIndex) {
  GxMesh mesh(4, 1);
  mesh.setVertexArray(0, "pos", 3, 1, GxMesh::kUsagePosition, 0);
  mesh.setVertexArray(1, "uv0", 3, 1, GxMesh::kUsageTexCoord, 0);
  mesh.setVertexArray(2, "col", 3, 6, GxMesh::kUsageColour, 0);
  mesh.setVertexArray(3, "uv1", 3, 1, GxMesh::kUsageTexCoord, 0);
  EXPECT_EQ(mesh.findAttribute(GxMesh::kUsageTexCoord, "uv1"), 1);
  EXPECT_EQ(mesh.findAttribute(GxMesh::kUsageTexCoord, "uv0"), 0);
  EXPECT_EQ(mesh.findAttribute(0x8002, "uv1"), 3);
  EXPECT_EQ(mesh.findAttribute(0x8002, "missing"), -1);
}

TEST(GxMeshTest, BuiltInCode) {
  // Room for one attribute and one index set, so index 0 is the one valid choice. Setting
  // attribute -1 or 1 returns null and leaves attribute 0 without data.
  GxMesh mesh(1, 1);
  EXPECT_EQ(mesh.getOwnership(), GxMesh::kOwnsArrays);
  EXPECT_EQ(mesh.setVertexArray(-1, "x", 3, 0, 0, 0), nullptr);
  EXPECT_EQ(mesh.setVertexArray(1, "x", 3, 0, 0, 0), nullptr);
  EXPECT_EQ(mesh.getAttribute(0)->data, nullptr);
  uint8_t* data = mesh.setVertexArray(0, "pos", 3, 4, GxMesh::kUsagePosition, -5);
  ASSERT_NE(data, nullptr);
  // Type 4 is two 16-bit integers, 4 bytes a vertex, so vertex 1 begins at byte 4 of the array.
  EXPECT_EQ(mesh.getAttribute(0)->elementSize, 4);
  const int16_t xy[2] = {7, -3};
  std::memcpy(data + 4, xy, sizeof xy);
  // Three scales followed by three offsets, applied as positions are read: 7 x 2 + 10 = 24, -3 x 3
  // + 20 = 11, and the absent z gives 0 x 1 + 30 = 30.
  const float transform[6] = {2, 3, 1, 10, 20, 30};
  mesh.setPositionTransform(transform);
  TavVector3D p;
  mesh.getVertexPosition(1, p);
  EXPECT_EQ(p.x, 24.0f);
  EXPECT_EQ(p.y, 11.0f);
  EXPECT_EQ(p.z, 30.0f);
  // Returns the index buffer for the caller to fill, and also sets the triangle count of the first
  // index set.
  uint16_t* indices = mesh.allocateTriangles(1);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(mesh.getIndexSet(0)->triangleCount, 1);
  mesh.setIndexSet(5, nullptr, 0, 9, 0, 0);  // outside: nothing
  EXPECT_EQ(mesh.getIndexSet(0)->triangleCount, 1);
}

// A shader that counts its applies and restores.
class MeshCountingShader : public GxGeomShader {
public:
  // Has no layers, and its overrides touch no OpenGL state, so a draw with it shows whatever
  // colour and texture state was current.
  MeshCountingShader() : GxGeomShader(nullptr) {}
  void apply() override { ++applied; }
  void restore() override { ++restored; }
  int applied = 0, restored = 0;
};

// Each test turns off the client arrays it left on: the OpenGL context outlives the manager.
class MeshDrawTest : public GraphicsFixture {
protected:
  // drawMesh leaves client arrays enabled, and they would point at the data of a mesh that is
  // gone. They are reset while the manager still exists, before the base tears it down.
  void TearDown() override {
    graphics->resetClientStates();
    GraphicsFixture::TearDown();
  }
};

TEST_F(MeshDrawTest, DrawMeshFillsItsTrianglesThroughTheMatrix) {
  Model model(R"({"vattrs": [
      {"name": "pos", "type": 4, "usage": 0, "data": [[0, 0], [10, 0], [10, 10], [0, 10]]},
      {"name": "col", "type": 6, "usage": 3, "data": [[255, 0, 0, 255], [255, 0, 0, 255], [255, 0, 0, 255], [255, 0, 0, 255]]}],
    "strips": [{"shader": {}, "tri3IA": [0, 1, 2, 0, 2, 3]}]})");
  GxMesh mesh(model.get());
  ASSERT_EQ(mesh.getIndexSetCount(), 1);
  // Scaled by 3 and moved to (100, 50): covers 100..130 by 50..80.
  graphics->drawMesh(&mesh, TavMatrix2D(3.0f, 0.0f, 0.0f, 3.0f, 100.0f, 50.0f), TavColour(0, 255, 0, 255));
  // The draw colour is green but the pixels are red: the vertex colours win over it. The four
  // points lie just inside and just outside the square's edges.
  EXPECT_EQ(readPixel(101, 51), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(readPixel(128, 78), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(readPixel(131, 60), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(readPixel(99, 60), (Pixel{0, 0, 0, 255}));
  // The arrays stay enabled after the draw, while the shader and the matrix are put back.
  EXPECT_EQ(graphics->getClientStates(), GraphicsManager::kClientVertex | GraphicsManager::kClientColour);
  EXPECT_EQ(graphics->getShader(), nullptr);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 0.0f);  // back to identity
  EXPECT_EQ(m[0], 1.0f);
}

TEST_F(MeshDrawTest, EachSetAppliesItsShaderAndAnEmptySetDrawsNothing) {
  GxMesh mesh(1, 2);
  uint8_t* data = mesh.setVertexArray(0, "pos", 3, 1, GxMesh::kUsagePosition, 0);
  const float xy[6] = {0, 0, 40, 0, 0, 40};
  std::memcpy(data, xy, sizeof xy);
  uint16_t* indices = mesh.allocateTriangles(1);
  indices[0] = 0, indices[1] = 1, indices[2] = 2;
  // A mesh built in code does not own its shaders, so they can be locals here and are not deleted
  // through it.
  MeshCountingShader a, b;
  // With no triangles the set draws nothing, but its shader is still applied and restored, so the
  // calls stay paired.
  mesh.setIndexSet(0, &a, 0, 0, 0, 0);  // no triangles
  mesh.setIndexSet(1, &b, 0, 1, 0, 0);
  // The mesh has no colour array and these shaders set no colour, so the triangle takes the
  // current OpenGL colour. Blue shows that drawMesh does not send its own colour argument.
  glColor4ub(0, 0, 255, 255);
  graphics->drawMesh(&mesh, TavMatrix2D(), TavColour());
  EXPECT_EQ(a.applied, 1);
  EXPECT_EQ(a.restored, 1);
  EXPECT_EQ(b.applied, 1);
  EXPECT_EQ(b.restored, 1);
  // The slanted edge runs from (40, 0) to (0, 40): 5 + 5 is below 40 and lies inside, 35 + 35 is
  // above it and outside.
  EXPECT_EQ(readPixel(5, 5), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(readPixel(35, 35), (Pixel{0, 0, 0, 255}));
}

TEST_F(MeshDrawTest, TheMeshActorDrawsWithItsWorldMatrix) {
  Model model(kSquare);
  GxMesh mesh(model.get());
  const uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(4, 4, white);
  GxActor2DMesh actor;
  actor.render();  // no mesh: nothing
  EXPECT_EQ(readPixel(210, 110), (Pixel{0, 0, 0, 255}));
  actor.setMesh(&mesh);
  // Scaled by 20 and placed at (200, 100), the unit square covers 200 to 220 by 100 to 120.
  actor.setPosition(TavVector2D(200.0f, 100.0f));
  actor.setScale(TavVector2D(20.0f, 20.0f));
  graphics->bindTexture(texture);
  // The material (no layers) turns texturing off and draws in the actor's colour.
  actor.setColor(TavColour(0, 255, 0, 255));
  actor.render();
  EXPECT_EQ(readPixel(210, 110), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(221, 110), (Pixel{0, 0, 0, 255}));

  // reset forgets the mesh only.
  GxLayer2D layer;
  layer.addActor(&actor);
  actor.setColor(TavColour(1, 2, 3, 4));
  actor.reset();
  EXPECT_EQ(actor.getMesh(), nullptr);
  EXPECT_EQ(actor.getLayer(), &layer);
  EXPECT_EQ(actor.getPosition().x, 200.0f);
  EXPECT_EQ(actor.getColor().g, 2);
  // The actor is taken off the layer before both go out of scope, and the texture is unbound
  // before it is deleted, so no pointer to a dead object is left behind.
  layer.removeActor(&actor);
  graphics->bindTexture(nullptr);
  delete texture;
}


// A material that puts a texture on unit 0 and names the mesh attribute its coordinates come
// from, as GxGeomShader does through the manager's texture-unit map.
class UnitMapShader : public GxGeomShader {
public:
  // The base gets no object and so has no layers; this class does all the unit set-up itself. The
  // texture stays the caller's to delete.
  UnitMapShader(GLuint texture, int8_t attribute) : GxGeomShader(nullptr), m_texture(texture), m_attribute(attribute) {}
  void apply() override {
    GraphicsManager* gm = GraphicsManager::getInstance();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The draw code learns from this map which attribute feeds unit 0. Without it the texture
    // would be on, but no coordinates would be read for it.
    gm->setTextureUnitCount(1);
    gm->setTextureUnitAttribute(0, m_attribute);
    ++applied;
  }
  // Clears the map along with the texture, so a later draw does not read coordinates for a unit
  // that is off. It relies on unit 0 still being active.
  void restore() override {
    GraphicsManager* gm = GraphicsManager::getInstance();
    glDisable(GL_TEXTURE_2D);
    gm->setTextureUnitCount(0);
    gm->setTextureUnitAttribute(0, -1);
  }
  int applied = 0;

private:
  GLuint m_texture;
  int8_t m_attribute;
};

// The pixels of a block of the back buffer, bottom row first.
std::vector<uint8_t> readBlock(int x, int y, int width, int height) {
  // Rows are packed without padding, which matches the buffer size. OpenGL counts rows from the
  // bottom, so a block whose top is y begins at kHeight - y - height.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, GLFixture::kHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST_F(MeshDrawTest, ASkinnedMeshDrawsAsTheMeshDrawDoesThroughViewAndModelMatrices) {
  // A 40 by 40 square in two index sets under one textured material: the left half of its
  // 2 by 1 texture red, the right half green, vertex colours white.
  GxMesh mesh(3, 2);
  const float positions[12] = {0, 0, 0, 40, 0, 0, 40, 40, 0, 0, 40, 0};
  std::memcpy(mesh.setVertexArray(0, "pos", 4, 0, GxMesh::kUsagePosition, 0), positions, sizeof positions);
  const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  std::memcpy(mesh.setVertexArray(1, "uv", 4, 1, GxMesh::kUsageTexCoord, 0), uvs, sizeof uvs);
  // Four vertices of four bytes each, all 255, so the texture's colours come through unchanged.
  std::memset(mesh.setVertexArray(2, "col", 4, 6, GxMesh::kUsageColour, 0), 255, 16);
  uint16_t* indices = mesh.allocateTriangles(2);
  const uint16_t square[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(indices, square, sizeof square);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The default minifying filter needs mipmaps, and this texture has one level, so without this
  // line it would be incomplete and not be sampled. Nearest filtering also keeps the border
  // between the halves sharp.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  UnitMapShader material(texture, 1);
  // Each set takes one of the two triangles: the first starts at index 0, the second at index 3.
  mesh.setIndexSet(0, &material, 0, 1, 0, 0);
  mesh.setIndexSet(1, &material, 3, 1, 0, 0);

  // The mesh draw at (100, 100); the skinned draw at (300, 100) through the view matrix (move by
  // (0, 10), scale by 2) times the model matrix (move by (150, 45), scale by 1/2). The other
  // order would put it at (150, 50).
  graphics->drawMesh(&mesh, TavMatrix2D(1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 100.0f), TavColour(255, 255, 255, 255));
  GxActor2DMesh actor(&mesh);
  // The square's origin goes through the model matrix to (150, 45), then through the view matrix
  // to (150 x 2, 45 x 2 + 10) = (300, 100). The scales 1/2 and 2 cancel, so it stays 40 pixels
  // wide and can be compared with the other draw pixel by pixel.
  graphics->getViewMatrix().setIdentity();
  graphics->getViewMatrix().translate(TavVector3D(0.0f, 10.0f, 0.0f));
  graphics->getViewMatrix().scale(TavVector3D(2.0f, 2.0f, 1.0f));
  graphics->getModelMatrix().setIdentity();
  graphics->getModelMatrix().translate(TavVector3D(150.0f, 45.0f, 0.0f));
  graphics->getModelMatrix().scale(TavVector3D(0.5f, 0.5f, 1.0f));
  graphics->drawSkinnedMesh(&actor);
  EXPECT_EQ(material.applied, 4);  // once per set in each draw
  EXPECT_EQ(graphics->getModelViewMatrix().getTranslation().x, 300.0f);
  EXPECT_EQ(graphics->getModelViewMatrix().getTranslation().y, 100.0f);
  // 10 of 40 pixels across is u = 0.25, in the red texel; 30 of 40 is 0.75, in the green one. x =
  // 345 is past the right edge at 340.
  EXPECT_EQ(readPixel(310, 120), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(readPixel(330, 120), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(readPixel(345, 120), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(readBlock(300, 100, 40, 40), readBlock(100, 100, 40, 40));
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 0.0f);  // back to identity
  EXPECT_EQ(graphics->getShader(), nullptr);

  // The actor's deformed positions take the place of the mesh's: 60 lower.
  float deformed[12];
  // Each position is x, y, z, so i % 3 == 1 picks out the y values.
  for (int i = 0; i < 12; ++i) deformed[i] = positions[i] + (i % 3 == 1 ? 60.0f : 0.0f);
  actor.setDeformedBuffers(deformed, nullptr);
  graphics->drawSkinnedMesh(&actor);
  // The comparison draw uses the mesh's own positions moved down by the same 60, to 160.
  graphics->drawMesh(&mesh, TavMatrix2D(1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 160.0f), TavColour(255, 255, 255, 255));
  EXPECT_EQ(readPixel(310, 180), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(readBlock(300, 160, 40, 40), readBlock(100, 160, 40, 40));

  // Without the material's unit map no coordinates are read: the square is untextured white.
  mesh.setIndexSet(0, nullptr, 0, 1, 0, 0);
  mesh.setIndexSet(1, nullptr, 3, 1, 0, 0);
  // Taking the deformed positions away brings back those of the mesh.
  actor.setDeformedBuffers(nullptr, nullptr);
  // This move comes after the model's scale, so 200 becomes 100, and the view doubles it to 200
  // again: the square's top is now at y = 300. The point read next would be green if the texture
  // were still used.
  graphics->getModelMatrix().translate(TavVector3D(0.0f, 200.0f, 0.0f));
  graphics->drawSkinnedMesh(&actor);
  EXPECT_EQ(readPixel(330, 320), (Pixel{255, 255, 255, 255}));
  // No texture coordinate array is on, so the one from the earlier draws has been turned off.
  EXPECT_EQ(graphics->getClientStates(), GraphicsManager::kClientVertex | GraphicsManager::kClientColour);

  graphics->drawSkinnedMesh(nullptr);  // nothing
  glDeleteTextures(1, &texture);
}

}  // namespace
