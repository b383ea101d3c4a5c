// The page turn drawn and read back: the mesh's two culled passes put the front picture on the
// page's front faces and the back picture on its back faces, through the turn and in both
// directions; a page-turn effect starts from the captured spread, upright and in place.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/threads/TavThread.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/kernel/EventManager.h"
#include "game/frontend/PageEffect.h"
#include "tests/support/GLFixture.h"

namespace {

// An image resource over a texture built here (the resource owns it).
class PageTextureImage : public GxImageResource {
public:
  explicit PageTextureImage(GxTexture* texture) { m_pTexture = texture; }
};

// The test's colours, by a pixel's strongest channels: 'F' the front picture's top half (red),
// 'f' its bottom half (green), 'B' the back picture (blue), 'Y' a captured actor (yellow),
// '.' the clear colour (black), '?' anything else.
char classify(const GLFixture::Pixel& p) {
  const int r = p.r, g = p.g, b = p.b;
  if (r < 24 && g < 24 && b < 24) return '.';
  if (r > 96 && g > 96 && b < r / 2 && b < g / 2) return 'Y';
  if (r > g + 24 && r > b + 24) return 'F';
  if (g > r + 24 && g > b + 24) return 'f';
  if (b > r + 24 && b > g + 24) return 'B';
  return '?';
}

char at(int x, int y) { return classify(GLFixture::readPixel(x, y)); }

// The spread as the game has it: a 960 by 640 picture (in power-of-two storage) around the spine
// at (511, 347), so the page mesh spans x 31..991 and y 27..667.
constexpr int kSpineX = 511;
constexpr int kSpineY = 347;
constexpr int kHalfW = 480;
constexpr int kHalfH = 320;

class PageDrawTest : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    recordMainThreadId();
    graphics = GraphicsManager::getInstance();
    graphics->initGraphics();
    resources = ResourceManager::getInstance();
    // Front: top half red, bottom half green (an upside-down page shows); back: blue.
    GxTexture* front = new GxTexture(2 * kHalfW, 2 * kHalfH, false, true);
    GxTexture* back = new GxTexture(2 * kHalfW, 2 * kHalfH, false, true);
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    for (uint32_t y = 0; y < front->getPaddedHeight(); ++y) {
      for (uint32_t x = 0; x < front->getPaddedWidth(); ++x) {
        const size_t i = static_cast<size_t>(y) * front->getPaddedWidth() + x;
        std::memcpy(&front->getPixels()[i], y < static_cast<uint32_t>(kHalfH) ? red : green, 4);
        std::memcpy(&back->getPixels()[i], blue, 4);
      }
    }
    front->upload();
    back->upload();
    ASSERT_NE(resources->insertResource(new PageTextureImage(front), TavWString(PageEffect::kFrontPages)), nullptr);
    ASSERT_NE(resources->insertResource(new PageTextureImage(back), TavWString(PageEffect::kBackPages)), nullptr);
  }
  void TearDown() override {
    resources->unloadResource(TavWString(PageEffect::kFrontPages));
    resources->unloadResource(TavWString(PageEffect::kBackPages));
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
  }

  // Draws the mesh alone over black, as a layer would (its world matrix, a y-down projection).
  static void drawMesh(PageEffect::PageMesh& mesh) {
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    setPixelProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    mesh.render();
  }
  static void turnTo(PageEffect::PageMesh& mesh, float t) {
    mesh.setTime(t);
    mesh.update(0.0f);
    drawMesh(mesh);
  }
  // The frame around the spread, one character each 24 pixels (shown when a check fails).
  static std::string picture() {
    std::string map;
    for (int y = 15; y < 690; y += 24) {
      for (int x = 15; x < 1010; x += 24) map += at(x, y);
      map += '\n';
    }
    return map;
  }
  // Counts the samples of one colour in a band of x (every 16 pixels over the spread's height).
  static int count(char colour, int x0, int x1) {
    int n = 0;
    for (int y = kSpineY - kHalfH + 8; y < kSpineY + kHalfH; y += 16) {
      for (int x = x0; x < x1; x += 16) n += at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  // The front picture's colour at a height: red above the middle, green below.
  static char frontAt(int y) { return y < kSpineY ? 'F' : 'f'; }

  GraphicsManager* graphics = nullptr;
  ResourceManager* resources = nullptr;
};

// Forward (the right page turns to the left) and backward (a mirrored mesh: the left page turns
// to the right) look the same, mirrored.
TEST_F(PageDrawTest, TheFrontShowsFirstThenTheCurledBackThenTheTurnedPage) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "backward" : "forward");
    PageEffect::PageMesh mesh(mirrored, false);
    ASSERT_NE(mesh.getFrontTexture(), nullptr);
    ASSERT_NE(mesh.getBackTexture(), nullptr);
    mesh.setPosition(TavVector2D(static_cast<float>(kSpineX), static_cast<float>(kSpineY)));
    const int d = mirrored ? -1 : 1;              // towards the turning page's outer edge
    const int turningOuter = kSpineX + d * kHalfW;  // that edge
    const int oppositeOuter = kSpineX - d * kHalfW;
    const int rows[] = {kSpineY - kHalfH + 10, kSpineY - 150, kSpineY - 12, kSpineY + 12, kSpineY + 150,
                        kSpineY + kHalfH - 10};

    // At the start the front picture covers the spread, upright, and nothing else.
    turnTo(mesh, 0.0f);
    for (int y : rows) {
      for (int x = kSpineX - kHalfW + 10; x < kSpineX + kHalfW - 8; x += 40) {
        ASSERT_EQ(at(x, y), frontAt(y)) << x << "," << y << "\n" << picture();
      }
    }
    EXPECT_EQ(at(kSpineX - kHalfW - 12, kSpineY), '.');
    EXPECT_EQ(at(kSpineX + kHalfW + 12, kSpineY), '.');
    EXPECT_EQ(at(kSpineX, kSpineY - kHalfH - 12), '.');
    EXPECT_EQ(at(kSpineX, kSpineY + kHalfH + 12), '.');
    EXPECT_EQ(count('B', 0, 1024), 0);

    // Curling: next to the spine the page still shows its front; its lower outer corner has
    // curled over and shows the back picture.
    turnTo(mesh, 0.5f);
    EXPECT_EQ(at(kSpineX + d * 40, kSpineY - kHalfH + 40), 'F') << picture();
    const int turningFrom = d > 0 ? kSpineX : turningOuter, turningTo = d > 0 ? turningOuter : kSpineX;
    EXPECT_GT(count('B', turningFrom, turningTo), 10) << picture();
    EXPECT_EQ(at(turningOuter - d * 12, kSpineY + kHalfH - 12), '.') << picture();  // the corner has left

    // Mid-turn: the opposite page keeps its front, the turning page's back lies over it next to
    // the spine, and the outer part of the turning side is bare.
    turnTo(mesh, 0.75f);
    for (int y : rows) {
      EXPECT_EQ(at(oppositeOuter + d * 24, y), frontAt(y)) << y << "\n" << picture();
      EXPECT_EQ(at(turningOuter - d * 24, y), '.') << y << "\n" << picture();
    }
    EXPECT_EQ(at(kSpineX - d * 60, kSpineY), 'B') << picture();
    EXPECT_GT(count('F', 0, 1024) + count('f', 0, 1024), 10);

    // At the end the page lies flat over the opposite page, back up, and the turning side is bare.
    turnTo(mesh, 1.0f);
    for (int y : rows) {
      for (int x = kSpineX + 10; x < kSpineX + kHalfW - 8; x += 40) {
        const int opposite = kSpineX - d * (x - kSpineX);
        ASSERT_EQ(at(opposite, y), 'B') << opposite << "," << y << "\n" << picture();
        ASSERT_EQ(at(kSpineX + d * (x - kSpineX), y), '.') << x << "," << y << "\n" << picture();
      }
    }
  }
}

// Each pass needs its picture: without a front picture only the back faces draw, without a back
// picture only the front faces.
TEST_F(PageDrawTest, EachPassDrawsOnlyWithItsPicture) {
  PageEffect::PageMesh mesh(false, false);
  mesh.setPosition(TavVector2D(static_cast<float>(kSpineX), static_cast<float>(kSpineY)));
  GxTexture* back = mesh.getBackTexture();
  mesh.setFrontTexture(nullptr);
  turnTo(mesh, 0.0f);
  EXPECT_EQ(at(kSpineX, kSpineY - 100), '.');
  turnTo(mesh, 1.0f);
  EXPECT_EQ(at(kSpineX - 200, kSpineY - 100), 'B');
  mesh.loadPageTextures();
  mesh.clearPageTextures();
  EXPECT_EQ(mesh.getBackTexture(), nullptr);
  turnTo(mesh, 1.0f);
  EXPECT_EQ(at(kSpineX - 200, kSpineY - 100), '.');
  mesh.loadPageTextures();
  EXPECT_EQ(mesh.getBackTexture(), back);
}

// The effect shows what it captured on the page, in place and upright, over the page picture;
// at the end its back covers the other page and the actors go home transparent.
TEST_F(PageDrawTest, TheEffectTurnsTheCapturedSpread) {
  GxLayer2D display;
  GxActor2DRect* note = new GxActor2DRect(0, 0, 150, 80, true);  // on the right page's top
  note->setColor(TavColour(255, 255, 0, 255));
  note->setPosition(TavVector2D(700.0f, 100.0f));
  display.addActor(note);
  {
    PageEffect effect(1024, 768, &display, nullptr, true);
    ASSERT_EQ(note->getLayer(), effect.getOffscreenLayer());
    PageEffect::PageMesh* mesh = effect.getPageMesh();
    ASSERT_EQ(mesh->getLayer(), &display);
    graphics->renderFrame(16, false);  // the spread into the effect's texture
    drawMesh(*mesh);
    EXPECT_EQ(at(775, 140), 'Y') << picture();
    EXPECT_EQ(at(705, 105), 'Y');
    EXPECT_EQ(at(845, 175), 'Y');
    EXPECT_EQ(at(695, 140), 'F');
    EXPECT_EQ(at(775, 190), 'F');
    EXPECT_EQ(at(775, 600), 'f');  // the page picture under the captured actor, upright
    EXPECT_EQ(at(200, 100), 'F');
    EXPECT_EQ(at(200, 600), 'f');

    EXPECT_FALSE(effect.update(2.0f));  // speed 0.5: the end
    display.update(0.0f);               // the layer moves the mesh
    graphics->renderFrame(16, false);
    drawMesh(*mesh);
    EXPECT_EQ(at(200, 140), 'B') << picture();
    EXPECT_EQ(at(246, 140), 'B');  // where the note would land mirrored
    EXPECT_EQ(at(775, 140), '.');
    effect.release();
    EXPECT_EQ(note->getLayer(), &display);
    EXPECT_EQ(mesh->getLayer(), nullptr);
    EXPECT_EQ(note->getPosition().x, 700.0f);
    EXPECT_EQ(note->getPosition().y, 100.0f);
    EXPECT_EQ(note->getColor().a, 0);
  }
  display.removeActor(note);
  delete note;
}

// The idle corner curl's rule: in a frame whose phase ends with a negative sine (the corner is
// down: its time is 0), an amplitude above 0.07 is cut to 0.6 of itself and the phase goes back
// by pi, so the corner bounces; at or below 0.07 the curl rests out its pause, then draws a new
// amplitude in [0.05, 0.16). A freshly drawn amplitude above 0.07 is therefore cut before its
// first lift, and the corner never rises above 0.6 of 0.16.
TEST_F(PageDrawTest, TheCornerBouncesWheneverItIsDownWithAnAmplitudeAboveTheLimit) {
  for (uint32_t seed : {1u, 7u, 5489u}) {
    SCOPED_TRACE(seed);
    PageMeshCurl curl(true);
    curl.getRandom().seed(seed);
    curl.setPosition(TavVector2D(static_cast<float>(kSpineX), static_cast<float>(kSpineY)));
    const TavVector2D flatCorner = curl.getVertex(0, 64);
    int cuts = 0, draws = 0, liftFrames = 0;
    float highest = 0.0f;
    bool moved = false;
    for (int frame = 0; frame < 30 * 60; ++frame) {
      const float phase = curl.getPhase(), amplitude = curl.getAmplitude();
      curl.update(1.0f / 30.0f);
      const float time = curl.getTime(), now = curl.getPhase(), next = curl.getAmplitude();
      if (next != amplitude && std::fabs(next - 0.6f * amplitude) < 1e-6f) {
        // Down above the limit: cut, and the phase goes back by pi from past the old one.
        EXPECT_GT(amplitude, 0.07f) << "frame " << frame;
        EXPECT_GT(now, phase - 3.1416f);
        EXPECT_LT(now, phase - 3.1416f + 0.13f);
        EXPECT_EQ(time, 0.0f);
        ++cuts;
      } else if (now == phase) {
        // Down at or below the limit: resting out the pause.
        EXPECT_LE(amplitude, 0.07f) << "frame " << frame;
        EXPECT_EQ(time, 0.0f);
      } else if (next != amplitude) {
        // Down at or below the limit after the pause: a new amplitude.
        EXPECT_LE(amplitude, 0.07f) << "frame " << frame;
        EXPECT_GE(next, 0.05f);
        EXPECT_LT(next, 0.16f);
        EXPECT_LT(std::sin(now), 0.0f);
        ++draws;
      } else {
        // Up: the time is the amplitude times the squared sine of the phase.
        const float sine = std::sin(now);
        EXPECT_GE(sine, 0.0f) << "frame " << frame << ": down without a cut, a rest or a new amplitude";
        EXPECT_NEAR(time, amplitude * sine * sine, 1e-6f);
        if (time > 0.0f) ++liftFrames;
        if (time > highest) {
          highest = time;
          moved = moved || std::fabs(curl.getVertex(0, 64).x - flatCorner.x) > 0.5f;
        }
      }
    }
    EXPECT_GT(cuts, 3);
    EXPECT_GT(draws, 3);
    EXPECT_GT(liftFrames, 30);
    EXPECT_LT(highest, 0.6f * 0.16f + 1e-6f);
    EXPECT_TRUE(moved) << "a lift moves the corner";
  }
}

}  // namespace
