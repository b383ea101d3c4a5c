// Control points and paths: their kind names and a path's points through the serial form.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/serial/SerialBuffer.h"
#include "engine/scene/control/ControlGeometry.h"
#include "tests/support/LogCapture.h"

namespace {

// The names are asked for through base pointers, so the answer has to come from the derived class.
// Comparing with the other kind's name, names[1 - i], catches a comparison that is true for
// everything.
TEST(ControlGeometry, KindNamesTellPointsFromPaths) {
  ControlPoint point;
  ControlPath path;
  const ControlGeometry* kinds[] = {&point, &path};
  const char* names[] = {"Point", "Path"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(kinds[i]->getTypeName() == TavWString(names[i]));
    EXPECT_FALSE(kinds[i]->getTypeName() == TavWString(names[1 - i]));
  }
  EXPECT_EQ(point.m_vPosition, TavVector3D(0, 0, 0));
  EXPECT_EQ(path.getPointCount(), 0u);
  EXPECT_FALSE(path.m_bRepeat);
  EXPECT_EQ(path.m_fRunSpeed, 0.0f);
}

// There is nothing to assert here: deleting through the base pointer reaches the path's point
// array only if the base destructor is virtual.
TEST(ControlGeometry, DeletingThroughTheBaseDestroysThePath) {
  ControlGeometry* geometry = new ControlPath();
  for (int i = 0; i < 100; ++i) static_cast<ControlPath*>(geometry)->m_aPoints.add(TavVector3D(float(i), 0, 0));
  delete geometry;  // the leak checker sees a point array left behind
}

TEST(ControlGeometry, PathPointsSurviveTheSerialForm) {
  struct Case {
    std::vector<TavVector3D> points;
  } cases[] = {
      {{}},
      {{TavVector3D(1.5f, -2.25f, 3.0f)}},
      {{TavVector3D(1, 2, 3), TavVector3D(-4.5f, 0, 8), TavVector3D(100, -0.5f, 0.25f)}},
  };
  for (const Case& c : cases) {
    ControlPath path;
    for (const TavVector3D& p : c.points) path.m_aPoints.add(p);
    uint8_t buffer[256];
    // The last argument sets the direction: true writes, false reads, and the same serialize call
    // serves both.
    SerialBuffer out(buffer, sizeof buffer, true);
    path.m_aPoints.serialize(out);
    ASSERT_FALSE(out.hasFailed());
    // A four-byte count comes first, then three four-byte floats for each point: 4, 16 and 40
    // bytes for the three rows.
    EXPECT_EQ(out.getOffset(), 4 + 12 * c.points.size());

    ControlPath back;
    back.m_aPoints.add(TavVector3D(9, 9, 9));  // replaced, not appended to
    // The reader gets only the bytes written, so reading past the last point would fail instead of
    // finding leftover buffer contents.
    SerialBuffer in(buffer, out.getOffset(), false);
    back.m_aPoints.serialize(in);
    ASSERT_FALSE(in.hasFailed());
    ASSERT_EQ(back.getPointCount(), c.points.size());
    for (uint32_t i = 0; i < back.getPointCount(); ++i) EXPECT_EQ(back.getPoint(i), c.points[i]) << i;
  }
}

TEST(ControlGeometry, ACountBeyondTheDataReadsNoPoints) {
  // Two points announced, one stored: the reader refuses the count instead of sizing for it.
  uint8_t buffer[4 + 12];
  SerialBuffer out(buffer, sizeof buffer, true);
  // After the count is read 12 bytes remain, while two points would need 24. The reader must
  // notice this before it adds a point, so the path stays empty and does not end up with the one
  // that is there.
  uint32_t count = 2;
  out.serializeUInt32(count);
  TavVector3D p(1, 2, 3);
  out.serializeVector3(p);
  ControlPath path;
  LogCapture log;
  SerialBuffer in(buffer, sizeof buffer, false);
  path.m_aPoints.serialize(in);
  EXPECT_TRUE(in.hasFailed());
  EXPECT_EQ(path.getPointCount(), 0u);
  EXPECT_TRUE(log.contains("serial count 2 exceeds the 12 bytes that remain"));
}

}  // namespace
