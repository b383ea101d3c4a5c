/*
 * Draws with plain OpenGL calls in the fixture's window and reads single pixels back, to show that
 * a clear reaches opposite corners and that vertex coordinates are pixel positions with y growing
 * downwards.
 */
#include <GL/gl.h>

#include "tests/support/GLFixture.h"

using GLWindow = GLFixture;

TEST_F(GLWindow, ClearsToAColourAndReadsItBack) {
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(readPixel(0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(readPixel(1023, 767), (Pixel{0, 0, 255, 255}));
}

TEST_F(GLWindow, DrawsAQuadAtPixelPositions) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4ub(255, 128, 0, 255);
  glBegin(GL_QUADS);
  glVertex2f(100, 50);
  glVertex2f(300, 50);
  // The far edges are exclusive: column 299 is filled and 300 is not, so the quad covers 200 by
  // 100 pixels.
  glVertex2f(300, 150);
  glVertex2f(100, 150);
  glEnd();
  EXPECT_EQ(readPixel(100, 50), (Pixel{255, 128, 0, 255}));   // top-left corner inside
  EXPECT_EQ(readPixel(299, 149), (Pixel{255, 128, 0, 255}));  // bottom-right corner inside
  EXPECT_EQ(readPixel(99, 50), (Pixel{0, 0, 0, 255}));        // just left of it
  EXPECT_EQ(readPixel(300, 100), (Pixel{0, 0, 0, 255}));      // just right of it
  EXPECT_EQ(readPixel(200, 150), (Pixel{0, 0, 0, 255}));      // just below it
}
