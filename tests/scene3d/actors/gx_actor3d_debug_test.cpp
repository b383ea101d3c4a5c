// Procedural and debug actors: the debug lines and circles, clearing them without freeing their
// storage, and who takes them for drawing.
#include <gtest/gtest.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/scene3d/actors/GxActor3DDebug.h"
#include "engine/scene3d/layers/GxLayer3D.h"

namespace {

// Adds up the allocation totals of the heaps that exist; an index whose heap is null is skipped.
// The sum means nothing alone, so callers compare two readings taken around the work they measure.
uint64_t allocations() {
  uint64_t sum = 0;
  for (int32_t h = 0; h < MemoryCore::getHeapCount(); ++h)
    if (SimpleHeap* heap = MemoryCore::getSimpleHeap(h)) sum += heap->getTotalAllocations();
  return sum;
}

TEST(GxActor3DDebugTest, LinesAndCirclesClearTogether) {
  GxActor3DDebug debug;
  EXPECT_EQ(debug.getModelData(), nullptr);
  debug.addLine(TavVector3D(0, 0, 0), TavVector3D(1, 2, 3));
  debug.addLine(TavVector3D(4, 5, 6), TavVector3D(7, 8, 9));
  ASSERT_EQ(debug.getLines().size(), 2u);
  EXPECT_EQ(debug.getLines()[1].a.x, 4.0f);
  EXPECT_EQ(debug.getLines()[1].b.z, 9.0f);
  debug.clearPrimitives();
  EXPECT_TRUE(debug.getLines().isEmpty());
  EXPECT_TRUE(debug.getCircles().isEmpty());
  debug.addCircle(TavVector3D(1, 1, 1), TavVector3D(0, 1, 0), 2.5f);
  EXPECT_TRUE(debug.getLines().isEmpty());
  ASSERT_EQ(debug.getCircles().size(), 1u);
  EXPECT_EQ(debug.getCircles()[0].radius, 2.5f);
  EXPECT_EQ(debug.getCircles()[0].v.y, 1.0f);
}

TEST(GxActor3DDebugTest, AHiddenActorTakesNothingForDrawing) {
  GxActor3DDebug debug;
  debug.addLine(TavVector3D(0, 0, 0), TavVector3D(1, 0, 0));
  debug.addCircle(TavVector3D(0, 0, 0), TavVector3D(1, 0, 0), 1.0f);
  // With false both lists are taken: one line plus one circle gives a count of 2.
  debug.drawPrimitives(false);
  EXPECT_EQ(debug.getTakenCount(), 2u);
  // The count belongs to the latest call, so it drops to 0 here instead of keeping the 2 from
  // before.
  debug.drawPrimitives(true);
  EXPECT_EQ(debug.getTakenCount(), 0u);
  debug.setVisible(false);
  debug.drawPrimitives(false);
  EXPECT_EQ(debug.getTakenCount(), 0u);
  EXPECT_EQ(debug.getLines().size(), 1u);  // kept until cleared
}

TEST(GxActor3DDebugTest, ASteadyNumberPerFrameAllocatesNothingAfterTheFirst) {
  GxActor3DDebug debug;
  // Clearing comes first, so each frame ends with 20 lines and 20 circles. Without it the lists
  // would keep growing and their storage would have to grow too.
  auto frame = [&debug] {
    debug.clearPrimitives();
    for (int i = 0; i < 20; ++i) {
      debug.addLine(TavVector3D(0, 0, 0), TavVector3D(static_cast<float>(i), 0, 0));
      debug.addCircle(TavVector3D(0, 0, 0), TavVector3D(0, 1, 0), static_cast<float>(i));
    }
  };
  frame();
  // Read after the first frame, which is the one allowed to grow the storage; an earlier reading
  // would count that growth.
  const uint32_t capacity = debug.getLines().capacity();
  const uint64_t before = allocations();
  for (int f = 0; f < 5; ++f) frame();
  EXPECT_EQ(allocations(), before);
  EXPECT_EQ(debug.getLines().capacity(), capacity);
  EXPECT_EQ(debug.getCircles().size(), 20u);
}

TEST(GxActor3DDebugTest, ResetAndDestructionLeaveTheLayer) {
  // Declared outside the inner block so that it outlives both actors, whose destructors must still
  // find it.
  GxLayer3D layer(false, false);
  {
    GxActor3DDebug debug;
    GxActor3DProc proc;
    layer.addActor(&debug);
    layer.addActor(&proc);
    // Resetting a procedural actor detaches it, unlike GxActor3DModel::reset(), which keeps the
    // layer. The count goes from 2 to 1.
    proc.reset();
    EXPECT_EQ(proc.getLayer(), nullptr);
    EXPECT_EQ(layer.getActors().count(), 1u);
    layer.update(0.1f);
  }
  // Nothing removed the debug actor by hand, so its destruction must have taken it off the list.
  EXPECT_TRUE(layer.getActors().isEmpty());
}

}  // namespace
