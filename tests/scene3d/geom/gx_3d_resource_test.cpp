// The 3D model resource: bytes kept unparsed, the platform model owned and freed on unload.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene3d/geom/Gx3DResource.h"

namespace {

struct Tracked : TavObject {
  explicit Tracked(int* alive) : m_pAlive(alive) { ++*m_pAlive; }
  ~Tracked() override { --*m_pAlive; }
  int* m_pAlive;
};

TEST(Gx3DResourceTest, KeepsTheBytesAndOwnsTheModel) {
  int alive = 0;
  {
    Gx3DResource resource;
    EXPECT_STREQ(resource.getClassName(), "Gx3DResource");
    EXPECT_EQ(resource.getClassID(), hashString("Gx3DResource"));
    EXPECT_EQ(resource.getModelData(), nullptr);
    void* bytes = allocateResourceBuffer(4);
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "abcd", 4);
    resource.load(bytes, 4);
    EXPECT_EQ(resource.getDataSize(), 4u);
    EXPECT_EQ(std::memcmp(resource.getData(), "abcd", 4), 0);
    resource.setModelData(new Tracked(&alive));
    resource.setModelData(new Tracked(&alive));  // the first goes
    EXPECT_EQ(alive, 1);
    resource.unload();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(resource.getModelData(), nullptr);
    EXPECT_EQ(resource.getDataSize(), 0u);
    resource.setModelData(new Tracked(&alive));
  }
  EXPECT_EQ(alive, 0);  // the destructor deletes it too
}

}  // namespace
