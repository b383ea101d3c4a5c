// Geometry libraries: the models of a "geom" file become meshes by name, and the bytes go.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/geom/GxMesh.h"
#include "tests/graphics/image/ImageResourceFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using GeomResourceTest = ImageResourceFixture;


TEST_F(GeomResourceTest, ModelsByNameTheFirstOfANameKept) {
  LogCapture log;
  // Five entries, of which three must yield no mesh: the nameless one, the second "Tri" and the
  // bare number 5. The second "Tri" has a single vertex, so the vertex count read later tells
  // which of the two was kept.
  data.write("Scene/lib.geom", R"({"models": [
      {"name": "Tri", "vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [0, 1]]}],
       "strips": [{"tri3IA": [0, 1, 2]}]},
      {"vattrs": []},
      {"name": "Tri", "vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0]]}], "strips": []},
      {"name": "Empty"},
      5]})");
  resources->loadPackage(TavWString("Scene"), false, false);
  GeomResource* geom = resource<GeomResource>("Scene/lib.geom");
  ASSERT_NE(geom, nullptr);
  EXPECT_EQ(geom->getDataSize(), 0u);  // the bytes are freed
  ASSERT_EQ(geom->getMeshCount(), 2u);
  GxMesh* tri = geom->getMesh(TavWString("Tri"));
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->getVertexCount(), 3u);  // the first "Tri"
  EXPECT_EQ(tri->getIndexSetCount(), 1);
  // A model with a name but neither attributes nor strips is still listed, as a mesh without
  // attributes, and counts towards the two above.
  ASSERT_NE(geom->getMesh(TavWString("Empty")), nullptr);
  EXPECT_EQ(geom->getMesh(TavWString("Empty"))->getAttributeCount(), 0);
  EXPECT_EQ(geom->getMesh(TavWString("Nope")), nullptr);
  EXPECT_TRUE(log.contains("second model \"Tri\""));
  EXPECT_TRUE(log.contains("has no name"));
  geom->unload();
  EXPECT_EQ(geom->getMeshCount(), 0u);
}

TEST_F(GeomResourceTest, AFileThatIsNoLibraryLeavesItEmpty) {
  // Two kinds of failure: text that does not parse (a cut-off document, a bare word) and a valid
  // document whose top object lacks the expected key.
  struct Case {
    const char* path;
    const char* text;
    const char* logged;
  } cases[] = {
      {"Bad/a.geom", "{\"models\": [", "not a JSON document"},
      {"Bad/b.geom", "{\"meshes\": []}", "no \"models\" array"},
      {"Bad/c.geom", "models", "not a JSON document"},
  };
  // The files have to exist before the package is loaded, and the log capture has to be in place
  // by then too, since the messages come from the load.
  for (const Case& c : cases) data.write(c.path, c.text);
  LogCapture log;
  resources->loadPackage(TavWString("Bad"), false, false);
  for (const Case& c : cases) {
    GeomResource* geom = resource<GeomResource>(c.path);
    // A failed parse does not remove the resource: it can still be looked up, with no meshes and
    // its bytes freed as after a good load.
    ASSERT_NE(geom, nullptr) << c.path;
    EXPECT_EQ(geom->getMeshCount(), 0u) << c.path;
    EXPECT_EQ(geom->getDataSize(), 0u) << c.path;
    EXPECT_TRUE(log.contains(c.logged)) << c.path;
  }
}

}  // namespace
