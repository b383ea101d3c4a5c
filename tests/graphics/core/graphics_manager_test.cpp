// The frame, the layer lists, loading frames, the fade timer, image names and the error screen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "platform/Window.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/ManualClock.h"

namespace {
using Log = std::vector<std::string>;

// Gives the frame tests one shared call log. Layers built with its address write lines such as
// "a.update" into it, and each test compares the sequence it takes out with the order it expects.
class FrameTest : public GraphicsFixture {
protected:
  // A fixture member outlives the layers declared inside a test body, so a layer being destroyed
  // there can still reach the log through its pointer.
  Log log;
  // The log since the last call.
  Log take() {
    // Swapping with an empty vector returns the entries and empties the log in one step, so the
    // next expectation starts from nothing.
    Log out;
    out.swap(log);
    return out;
  }
};

TEST_F(FrameTest, LayersUpdateAllThenRenderAllInListOrderWithSecondsScaledByTheTimeScale) {
  RecordingLayer a(&log, "a"), b(&log, "b");
  graphics->addLayer(&a);
  graphics->addLayer(&b);
  EXPECT_EQ(take(), (Log{"a.onAdd", "a.onAdded", "b.onAdd", "b.onAdded"}));
  graphics->setTimeScale(0.5f);
  graphics->renderFrame(40, false);
  EXPECT_EQ(take(), (Log{"a.update", "b.update", "a.render", "b.render"}));
  // 40 milliseconds at a scale of 0.5 are 20 milliseconds, handed to the layer as 0.02 seconds.
  EXPECT_FLOAT_EQ(a.lastDt, 0.02f);
  // The kernel's frame is the same frame.
  graphics->update(40);
  EXPECT_EQ(take(), (Log{"a.update", "b.update", "a.render", "b.render"}));
}

TEST_F(FrameTest, ALayerAddedTwiceIsDrawnTwiceAndRemovingItErasesTheFirstEntryOnly) {
  RecordingLayer a(&log, "a"), b(&log, "b");
  graphics->addLayer(&a);
  graphics->addLayer(&b);
  graphics->addLayer(&a);
  // Throws away the add hooks so that the next expectation sees just the frame.
  take();
  graphics->renderFrame(16, false);
  EXPECT_EQ(take(), (Log{"a.update", "b.update", "a.update", "a.render", "b.render", "a.render"}));
  graphics->removeLayer(&a);
  EXPECT_EQ(take(), (Log{"a.onRemove", "a.onRemoved"}));
  // The list was a, b, a. With the first a erased it is b, a; had the last one gone instead, the
  // front entry would still be a.
  ASSERT_EQ(graphics->getActiveLayers().count(), 2u);
  EXPECT_EQ(graphics->getActiveLayers().begin()->value, &b);
  EXPECT_EQ(graphics->getActiveLayers().last()->value, &a);
}

TEST_F(FrameTest, MovesKeepToTheActiveList) {
  RecordingLayer a(nullptr, "a"), b(nullptr, "b"), c(nullptr, "c"), outside(nullptr, "x");
  // Spells the active list from front to back, which is the drawing order. A layer other than the
  // three shows as x, so an outside layer slipping into the list would change the string.
  auto order = [&]() {
    std::string s;
    const TavList<GxLayer*>& list = graphics->getActiveLayers();
    for (auto* n = list.begin(); n != list.end(); n = list.next(n))
      s += n->value == &a ? "a" : n->value == &b ? "b" : n->value == &c ? "c" : "x";
    return s;
  };
  graphics->addLayer(&a);
  graphics->addLayer(&b);
  graphics->addLayer(&c);
  graphics->moveLayerToTop(&a);
  EXPECT_EQ(order(), "bca");
  // From bca, c goes to the front of the list: the bottom layer is the one drawn first.
  graphics->moveLayerToBottom(&c);
  EXPECT_EQ(order(), "cba");
  // Below means directly before the reference in the list, so cba becomes acb.
  graphics->moveLayerBelow(&a, &c);
  EXPECT_EQ(order(), "acb");
  // A reference (or a layer) that is not active changes nothing.
  graphics->moveLayerBelow(&b, &outside);
  // Here the layer to move is the inactive one, while the call before has an inactive reference.
  graphics->moveLayerBelow(&outside, &a);
  graphics->moveLayerToTop(&outside);
  graphics->moveLayerToBottom(&outside);
  graphics->moveLayerToTop(nullptr);
  EXPECT_EQ(order(), "acb");
}

TEST_F(FrameTest, SuspendAndResumeCallTheirHooksAndResumePutsTheLayerOnTop) {
  RecordingLayer a(&log, "a"), b(&log, "b"), c(&log, "c");
  graphics->addLayer(&a);
  graphics->addLayer(&b);
  take();
  // Not active: both hooks all the same, and no move.
  graphics->suspendLayer(&c);
  EXPECT_EQ(take(), (Log{"c.onSuspend", "c.onSuspended"}));
  EXPECT_EQ(graphics->getSuspendedLayers().count(), 0u);

  // An active layer changes lists with just the two suspend hooks; the remove hooks are not
  // called.
  graphics->suspendLayer(&a);
  EXPECT_EQ(take(), (Log{"a.onSuspend", "a.onSuspended"}));
  // With c added while a is away, a resumed layer that went back to its old place could be told
  // from one put on top.
  graphics->addLayer(&c);
  take();
  graphics->renderFrame(16, false);
  EXPECT_EQ(take(), (Log{"b.update", "c.update", "b.render", "c.render"}));
  graphics->resumeLayer(&a);
  // Resuming goes through the usual adding of a layer, so the add hooks come nested between the
  // two resume hooks.
  EXPECT_EQ(take(), (Log{"a.onResume", "a.onAdd", "a.onAdded", "a.onResumed"}));
  EXPECT_EQ(graphics->getActiveLayers().last()->value, &a);
  EXPECT_EQ(graphics->getSuspendedLayers().count(), 0u);
  // Resuming a layer that is not suspended calls the two resume hooks only.
  graphics->resumeLayer(&a);
  EXPECT_EQ(take(), (Log{"a.onResume", "a.onResumed"}));
  // A suspended layer is removed from the suspended list.
  graphics->suspendLayer(&b);
  graphics->removeLayer(&b);
  EXPECT_EQ(graphics->getSuspendedLayers().count(), 0u);
  // Null layers are ignored everywhere.
  take();
  graphics->addLayer(nullptr);
  graphics->removeLayer(nullptr);
  graphics->suspendLayer(nullptr);
  graphics->resumeLayer(nullptr);
  // The layers left are c and a, since b was suspended and then removed; the null calls added no
  // entry.
  EXPECT_EQ(graphics->getActiveLayers().count(), 2u);
}

TEST_F(FrameTest, ALayerLeavesTheListsWhenDestroyed) {
  RecordingLayer keep(&log, "keep");
  graphics->addLayer(&keep);
  {
    // This layer is in the active and the loading list when the block ends, so its destruction has
    // to clear both.
    RecordingLayer gone(&log, "gone");
    graphics->addLayer(&gone);
    graphics->addLoadingLayer(&gone);
  }
  EXPECT_EQ(graphics->getActiveLayers().count(), 1u);
  EXPECT_EQ(graphics->getLoadingLayers().count(), 0u);
  // Runs a frame over the lists after the destruction: an entry left behind would make it call
  // into a dead layer.
  graphics->renderFrame(16, false);
}

// A layer that removes and deletes another layer in its update.
class RemovingLayer : public GxLayer {
public:
  // Takes the address of the test's pointer, so that the test can see it turn null once the layer
  // is deleted.
  explicit RemovingLayer(GxLayer** victim) : m_victim(victim) {}
  void update(float) override {
    // The layer leaves the active list here, while the manager is still in the middle of its
    // update pass over that list.
    delete *m_victim;
    *m_victim = nullptr;
  }

private:
  GxLayer** m_victim;
};

TEST_F(FrameTest, ALayerDeletedByAnotherDuringTheFrameIsPassedOver) {
  Log local;
  GxLayer* victim = new RecordingLayer(&local, "victim");
  RemovingLayer remover(&victim);
  graphics->addLayer(&remover);
  // The victim comes after the remover in the list, so it is already deleted when its turn to
  // update would come.
  graphics->addLayer(victim);
  local.clear();
  graphics->renderFrame(16, false);
  EXPECT_EQ(victim, nullptr);
  // Neither an update nor a render reached the victim, and its deletion logged no hook either.
  EXPECT_TRUE(local.empty());
  EXPECT_EQ(graphics->getActiveLayers().count(), 1u);
}

TEST_F(FrameTest, SkipFramesHoldNormalFramesButNeverLoadingFrames) {
  RecordingLayer a(&log, "a"), loading(&log, "loading");
  graphics->addLayer(&a);
  graphics->addLoadingLayer(&loading);
  take();
  // A hand-driven clock makes the frame end times exact.
  ManualClock clock(5000);
  graphics->setSkipFrames(2);
  const uint32_t before = graphics->getLastFrameTime();
  // Moves time on first, so that a held frame which wrongly recorded its end would store 5010 and
  // differ from the earlier value.
  clock.advance(10);
  graphics->update(16);
  graphics->update(16);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(graphics->getLastFrameTime(), before);  // no frame ended
  // Each held frame takes one off the count, 2 to 1 to 0, and the next frame runs.
  EXPECT_EQ(graphics->getSkipFrames(), 0);
  graphics->update(16);
  EXPECT_EQ(take(), (Log{"a.update", "a.render"}));
  EXPECT_EQ(graphics->getLastFrameTime(), 5010u);

  graphics->setSkipFrames(1);
  graphics->renderFrame(16, true);
  EXPECT_EQ(take(), (Log{"loading.update", "loading.render"}));
  // The loading frame was drawn without using up the skip, which still waits for a normal frame.
  EXPECT_EQ(graphics->getSkipFrames(), 1);
}

TEST_F(FrameTest, DisabledRenderingAndThreeDOnlyMode) {
  RecordingLayer plain(&log, "plain"), threeD(&log, "3d", GxLayer::kType3D);
  graphics->addLayer(&plain);
  graphics->addLayer(&threeD);
  take();
  graphics->setRenderingEnabled(false);
  graphics->renderFrame(16, false);
  // With rendering disabled the layers are not updated either.
  EXPECT_TRUE(take().empty());
  graphics->setRenderingEnabled(true);
  graphics->set3DOnly(true);
  EXPECT_TRUE(graphics->is3DOnly());
  graphics->renderFrame(16, false);
  // The mode filters the render pass alone: the plain layer still gets its update, so its state
  // keeps moving while it is hidden.
  EXPECT_EQ(take(), (Log{"plain.update", "3d.update", "3d.render"}));
  // Loading frames draw every loading layer whatever the mode.
  graphics->addLoadingLayer(&plain);
  graphics->renderFrame(16, true);
  EXPECT_EQ(take(), (Log{"plain.update", "plain.render"}));
}

TEST_F(FrameTest, LoadingModeDrawsOnlyTheLoadingListThroughLoadingFrames) {
  // The manager is made again after the manual clock is in place, so that its start time is 1000.
  // The fixture's pointer must be set anew because the old instance is gone.
  GraphicsManager::destroyInstance();
  ManualClock clock(1000);
  graphics = GraphicsManager::getInstance();
  RecordingLayer a(&log, "a"), spinner(&log, "spinner");
  graphics->addLayer(&a);
  graphics->addLoadingLayer(&spinner);
  take();
  // Without the loading flag a loading frame draws nothing.
  graphics->renderLoadingFrame();
  EXPECT_TRUE(take().empty());
  graphics->setLoading(true);
  graphics->update(16);  // the kernel's frames stop
  EXPECT_TRUE(take().empty());
  clock.advance(250);
  graphics->renderLoadingFrame();
  EXPECT_EQ(take(), (Log{"spinner.update", "spinner.render"}));
  // 1250 less the start time of 1000 is 250 milliseconds.
  EXPECT_FLOAT_EQ(spinner.lastDt, 0.25f);  // since the start: no loading frame before
  clock.advance(40);
  graphics->renderLoadingFrame();
  // From the second loading frame on, the step counts from the loading frame before: 1290 less
  // 1250.
  EXPECT_FLOAT_EQ(spinner.lastDt, 0.04f);
  graphics->clearLoadingLayers();
  take();
  clock.advance(40);
  graphics->renderLoadingFrame();
  EXPECT_TRUE(take().empty());
}

TEST_F(FrameTest, RenderFrameIfDueDrawsOnlyAfterMoreThan66Milliseconds) {
  // The first call counts from the manager's construction: no frame has been drawn yet.
  GraphicsManager::destroyInstance();
  // The clock has to exist before the manager is constructed, because the first interval is
  // measured from the construction time.
  ManualClock clock(1000);
  graphics = GraphicsManager::getInstance();
  RecordingLayer a(&log, "a"), spinner(&log, "spinner");
  graphics->addLayer(&a);
  graphics->addLoadingLayer(&spinner);
  take();
  // Exactly 66 milliseconds is still too early; one more makes 67 and the frame is drawn.
  clock.advance(66);
  graphics->renderFrameIfDue();
  EXPECT_TRUE(take().empty());
  clock.advance(1);
  graphics->renderFrameIfDue();
  EXPECT_EQ(take(), (Log{"a.update", "a.render"}));
  EXPECT_FLOAT_EQ(a.lastDt, 0.067f);
  // Counted from that frame's end; in loading mode it draws the loading list.
  graphics->setLoading(true);
  // The last frame ended at 1067, so 1133 is 66 milliseconds later and again not yet due.
  clock.advance(66);
  graphics->renderFrameIfDue();
  EXPECT_TRUE(take().empty());
  clock.advance(1);
  graphics->renderFrameIfDue();
  EXPECT_EQ(take(), (Log{"spinner.update", "spinner.render"}));
  // The resource manager's hook is the same call.
  clock.advance(100);
  renderGraphicsFrameIfDue();
  EXPECT_EQ(take(), (Log{"spinner.update", "spinner.render"}));
}

TEST_F(FrameTest, FadeTimerRunsDownWithTheFrames) {
  // Each running mode ends in a resting mode of its own, held or idle.
  struct Case {
    int32_t mode;
    int32_t endMode;
  } cases[] = {{GraphicsManager::kFadeRunToHeld, GraphicsManager::kFadeHeld},
               {GraphicsManager::kFadeRunToIdle, GraphicsManager::kFadeIdle}};
  EXPECT_TRUE(graphics->isFadeDone());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    graphics->startFade(c.mode, 500);
    EXPECT_FALSE(graphics->isFadeDone());
    graphics->renderFrame(250, false);
    graphics->renderFrame(250, false);  // remaining 0: not below 0 yet
    EXPECT_FALSE(graphics->isFadeDone());
    EXPECT_EQ(graphics->getFadeMode(), c.mode);
    // 500 less two frames of 250 leaves 0, which still counts as running; this millisecond takes
    // it to -1 and ends the fade.
    graphics->renderFrame(1, false);
    EXPECT_TRUE(graphics->isFadeDone());
    EXPECT_EQ(graphics->getFadeMode(), c.endMode);
    graphics->renderFrame(100, false);
    EXPECT_EQ(graphics->getFadeMode(), c.endMode);  // for good
  }
  graphics->clearFade();
  EXPECT_EQ(graphics->getFadeMode(), GraphicsManager::kFadeIdle);
}

TEST_F(FrameTest, EveryFrameClearsDepthAndStencilWithTheStoredClearValues) {
  RecordingLayer a(nullptr, "a");
  graphics->addLayer(&a);
  graphics->setClearColor(TavColour(255, 0, 0, 255));
  graphics->renderFrame(16, false);
  GLfloat clear[4] = {0, 0, 0, 0};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 1.0f);
  EXPECT_FLOAT_EQ(clear[1], 0.0f);
  GLfloat depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);  // 0xFFFFFF, clamped
  EXPECT_EQ(graphics->getClientStates(), 0u);
}

// The window's own pixel (what the last present showed), read from the X server.
std::string shownPixel(int x, int y) {
  PlatformWindowHandles window;
  // The failure texts can equal no colour string, so a failed read fails the comparison and names
  // its cause.
  if (!platformGetWindowHandles(window)) return "no window";
  Display* display = static_cast<Display*>(window.display);
  // Waits until the server has handled the requests sent so far, so that the picture is not read
  // ahead of them. False keeps the queued events.
  XSync(display, False);
  XImage* image = XGetImage(display, window.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return "no picture";
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Takes the pixel value as red, green and blue bytes from the top down: 0xFF0000 gives "255 0
  // 0".
  return std::to_string(pixel >> 16 & 0xFF) + " " + std::to_string(pixel >> 8 & 0xFF) + " " +
         std::to_string(pixel & 0xFF);
}

// Each frame presents what the frame before it drew, whether or not it has layers itself; a frame
// without layers after one without layers has drawn nothing since the last present, and presents
// nothing.
TEST_F(FrameTest, EveryDrawingIsPresentedByTheNextFrameAndAnEmptyFrameAfterAnEmptyOneShowsNoOther) {
  RecordingLayer a(nullptr, "a");
  graphics->addLayer(&a);
  graphics->renderFrame(16, false);
  glClearColor(1, 0, 0, 1);  // this frame's drawing
  glClear(GL_COLOR_BUFFER_BIT);
  graphics->removeLayer(&a);
  // Has no layers itself, yet it must present the red, because the frame before it had one.
  graphics->renderFrame(16, false);
  EXPECT_EQ(shownPixel(10, 10), "255 0 0");
  glClearColor(0, 0, 1, 1);  // not a frame's drawing: a frame with no layers draws nothing
  glClear(GL_COLOR_BUFFER_BIT);
  // Two frames without layers, one loading and one normal, follow an empty frame, so the blue
  // stays in the back buffer and the window stays red.
  graphics->renderFrame(16, true);
  graphics->renderFrame(16, false);
  EXPECT_EQ(shownPixel(10, 10), "255 0 0");
  graphics->addLayer(&a);
  graphics->renderFrame(16, false);
  EXPECT_EQ(shownPixel(10, 10), "0 0 255");
  // A new window shows nothing yet: its first frame presents whatever it has.
  graphics->removeLayer(&a);
  graphics->renderFrame(16, false);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The last frame was empty, so without this call the next empty one would present nothing and
  // the green would not show.
  graphics->forgetGLState();
  graphics->renderFrame(16, false);
  EXPECT_EQ(shownPixel(10, 10), "0 255 0");
}

TEST_F(FrameTest, DefaultsAndScreenSizes) {
  EXPECT_EQ(graphics->getPriority(), 1000);
  EXPECT_EQ(graphics->getClearColor(), TavColour(0, 0, 0, 255));
  EXPECT_EQ(graphics->getClearDepth(), 0xFFFFFFu);
  EXPECT_TRUE(EventManager::getInstance()->containsManager(graphics));
  EXPECT_EQ(GraphicsManager::getVirtualWidth(), 1024);
  EXPECT_EQ(GraphicsManager::getVirtualHeight(), 768);
  graphics->setDesktopWidth(1920);
  graphics->setDesktopHeight(1080);
  // The scale comes from the heights: 1080 / 768 is 1.40625, while the widths would give 1.875.
  EXPECT_FLOAT_EQ(graphics->getDisplayScale(), 1080.0f / 768.0f);
  EXPECT_FLOAT_EQ(graphics->getPixelAspect(), 1.0f);
  graphics->setHomeMenuState(true);
  EXPECT_FALSE(graphics->isHomeMenuOpen());  // only state 2 is open
  graphics->setHitMaskEnabled(true);
  EXPECT_TRUE(graphics->isHitMaskEnabled());
  EXPECT_EQ(std::string(graphicsManagerAccessor()->getClassName()), "GraphicsManager");
}

TEST_F(FrameTest, ErrorScreenIsOpaqueBlueInBothBuffers) {
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Clearing, swapping and clearing again leaves green in both buffers, so a buffer the error
  // screen missed would show.
  swap();
  glClear(GL_COLOR_BUFFER_BIT);
  graphics->showErrorScreen("m", nullptr, "f", 1);
  EXPECT_EQ(readPixel(10, 10), (Pixel{0, 0, 255, 255}));
  // Brings the other buffer to the back for the second reading.
  swap();
  EXPECT_EQ(readPixel(500, 700), (Pixel{0, 0, 255, 255}));
}

// ---------------------------------------------------------------------------------------------
// Image names

TEST_F(FrameTest, ImageNamesAreUpperCaseBaseNamesKeepingTheFirstPath) {
  struct Case {
    const char* path;
    const char* key;  // null: nothing registered
  } cases[] = {
      {"Scenes/Hall/Lamp.png", "LAMP"},
      {"Other/lamp.jpg", "LAMP"},  // same key: the first path stays
      {"Scenes\\Hall\\Door.Open.png", "DOOR.OPEN"},
      {"noextension", "NOEXTENSION"},
      {"Scenes/Hall/", nullptr},
      {"Scenes/.hidden", nullptr},
  };
  // Registers in table order, which matters for the two LAMP rows: the path from the first must
  // survive the second.
  for (const Case& c : cases) graphics->registerTextureName(TavWString(c.path));
  ASSERT_NE(graphics->findTexturePath("LAMP"), nullptr);
  EXPECT_TRUE(*graphics->findTexturePath("LAMP") == "Scenes/Hall/Lamp.png");
  // A backslash separates folders too, and just the last extension is cut off, so the inner dot
  // stays in the name.
  EXPECT_TRUE(*graphics->findTexturePath("DOOR.OPEN") == "Scenes\\Hall\\Door.Open.png");
  EXPECT_NE(graphics->findTexturePath("NOEXTENSION"), nullptr);
  EXPECT_EQ(graphics->findTexturePath("lamp"), nullptr);  // names are looked up as given
  // The paths ending in a slash and in .hidden have empty base names; this shows they did not
  // register under an empty key.
  EXPECT_EQ(graphics->findTexturePath(""), nullptr);
  EXPECT_EQ(graphics->findTexturePath(nullptr), nullptr);
}

// The accessor is a plain function pointer and cannot capture the test's locals, so the answer and
// the resource asked for pass through these globals.
GxTexture* g_resourceTexture = nullptr;
TavResource* g_askedFor = nullptr;
GxTexture* textureOf(TavResource* resource) {
  g_askedFor = resource;
  return g_resourceTexture;
}

TEST_F(FrameTest, FindTextureGoesThroughTheRegisteredPathsResource) {
  uint8_t white[4] = {255, 255, 255, 255};
  GxTexture* texture = solidTexture(2, 2, white);
  g_resourceTexture = texture;
  GraphicsManager::setResourceTextureAccessor(&textureOf);
  ResourceManager* resources = ResourceManager::getInstance();
  DataResource* lamp = new DataResource();
  ASSERT_TRUE(resources->addResource(lamp, TavWString("Scenes/Hall/Lamp.png")));
  graphics->registerTextureName(TavWString("Scenes/Hall/Lamp.png"));
  // This name is registered but no resource is added under its path, so the lookup fails at the
  // second step rather than the first.
  graphics->registerTextureName(TavWString("Scenes/Hall/Gone.png"));
  EXPECT_EQ(graphics->findTexture("LAMP"), texture);
  // The accessor was handed the very resource stored under the registered path.
  EXPECT_EQ(g_askedFor, lamp);
  EXPECT_EQ(graphics->findTexture("GONE"), nullptr);  // no such resource
  EXPECT_EQ(graphics->findTexture("lamp"), nullptr);
  // The accessor is set on the class, not on one manager, so it is taken off before the texture it
  // returns is deleted. Without it even a registered name finds no texture.
  GraphicsManager::setResourceTextureAccessor(nullptr);
  EXPECT_EQ(graphics->findTexture("LAMP"), nullptr);
  ResourceManager::destroyInstance();
  delete texture;
}
}  // namespace
