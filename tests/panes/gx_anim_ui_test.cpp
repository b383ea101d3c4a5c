// Pane animations and the layout archive resource.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/files/DataResource.h"
#include "engine/panes/GxAnimUI.h"
#include "engine/panes/GxUIResource.h"

namespace {

// The update rate already reads 1.0 on a new animation, yet setting it to 1.0 halves the rate from
// 2.0 to 1.0. The rate therefore depends on whether an update rate was set, not just on its value.
TEST(GxAnimUITest, RunsSixtyFramesASecondUntilTheXmlSetsARate) {
  GxAnimUI animation;
  EXPECT_FLOAT_EQ(2.0f, animation.getRate());
  EXPECT_FLOAT_EQ(1.0f, animation.getUpdateRate());
  animation.setUpdateRate(1.0f);
  EXPECT_FLOAT_EQ(1.0f, animation.getRate());
  EXPECT_NE(nullptr, animation.getHandle());
}

TEST(GxAnimUITest, FrameQueriesStayZeroWhateverFrameIsSet) {
  GxAnimUI animation;
  animation.setFrame(12.0f);
  // The frame that was set reads back here only; the count and getFrame stay 0 even after an
  // update.
  EXPECT_EQ(12.0f, animation.getCurrentFrame());
  EXPECT_EQ(0.0f, animation.getFrameCount());
  EXPECT_EQ(0.0f, animation.getFrame());
  animation.update(0.5f);
  EXPECT_EQ(0.0f, animation.getFrameCount());
  EXPECT_EQ(0.0f, animation.getFrame());
}

TEST(GxUIResourceTest, KeepsTheArchiveBytesWhole) {
  const char bytes[] = "ARC\0\x01\x02layout";
  GxUIResource resource;
  EXPECT_STREQ("GxUIResource", resource.getClassName());
  EXPECT_EQ(hashString("GxUIResource"), resource.getClassID());
  EXPECT_NE(nullptr, resource.getHandle());
  // sizeof counts the zero after "ARC" and the closing zero, 13 bytes in all, so a load that
  // stopped at the first zero would fail the size check.
  void* buffer = allocateResourceBuffer(sizeof bytes);
  std::memcpy(buffer, bytes, sizeof bytes);
  resource.setExtension(TavWString("arc"));
  ASSERT_TRUE(resource.load(buffer, sizeof bytes));
  ASSERT_EQ(sizeof bytes, resource.getDataSize());
  EXPECT_EQ(0, std::memcmp(bytes, resource.getData(), sizeof bytes));
  resource.unload();
  EXPECT_EQ(0u, resource.getDataSize());
  EXPECT_NE(nullptr, resource.getHandle());
}

}  // namespace
