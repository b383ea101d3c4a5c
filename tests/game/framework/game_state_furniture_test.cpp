// Game screens' furniture, drawn in a real window: the cursor and its torch glow, the shared
// overlays and their fade, the pause ribbon and its sounds, the HUD clock and time text with its
// flies, tooltips, popup layers and the bulk layer operations.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/support/GLFixture.h"
#include "tests/ui/UIFontSupport.h"

namespace {

using Lines = std::vector<std::string>;
using Pixel = GLFixture::Pixel;

// A 32 by 32 opaque white picture, uncompressed 32-bit TGA with its first row on top.
std::string whiteTga() {
  // Only the low bytes of width and height are set, which is enough for 32. The string is 18
  // header bytes plus 32 * 32 * 4 = 4096 pixel bytes. Every pixel byte is 0xFF, so channel order
  // does not matter and a drawn actor shows exactly its own colour.
  std::string bytes(18, '\0');
  bytes[2] = 2;      // true colour
  bytes[12] = 32;    // width
  bytes[14] = 32;    // height
  bytes[16] = 32;    // bits per pixel
  bytes[17] = 0x28;  // eight alpha bits, top-left origin
  bytes.append(std::string(32 * 32 * 4, '\xFF'));
  return bytes;
}

// "plain" has its reference pixel at 0,0, so a scaled box starts at its position and the tests can
// work out which pixels it covers. "dial" stretches one cell over 1800 frames, room for 60 hand
// positions of 30 frames each.
const char* kSprites =
    "<TAV><GxSpriteResource texture=\"F/white.tga\">"
    "<Animation id=\"plain\"><Cells texture=\"F/white.tga\" coordinates=\"0,0,32,32\" refpixel=\"0,0\"/></Animation>"
    "<Animation id=\"dial\"><Cells texture=\"F/white.tga\" coordinates=\"0,0,32,32\" framesPerCell=\"1800\"/></Animation>"
    "</GxSpriteResource></TAV>";

// Each animation has its own last frame, so that a test can tell which one an actor got.
std::string animation(const char* id, int maxFrame) {
  // Both key frames hold the same translation, so playing the animation leaves the actor where it
  // is. Only the length differs, and the fixture's maxFrame() reads that back as the animation's
  // identity.
  return std::string("<Animation id=\"") + id + "\" maxFrame=\"" + std::to_string(maxFrame) +
         "\"><KeyFrames key=\"0\" translate=\"0,0\"/><KeyFrames key=\"" + std::to_string(maxFrame) +
         "\" translate=\"0,0\"/></Animation>";
}
// The values must differ from each other and from 0, because maxFrame() returns 0 for an actor
// without an animation.
constexpr int kTextFly = 11, kTextFlyRed = 22, kFadeIn = 13, kFadeOut = 14, kFadeInTooltip = 15,
              kFadeOutTooltip = 16, kOut = 17;

// The pixel tests depend on this layout. A box is 32 px times its scale: the backdrop covers 1024
// by 768, "mote" x 260 to 340, "haze" 300 to 380 and "onTop" 330 to 338. So x = 280 shows dust
// alone, 320 dust under glow, and 334 the white square above both. "over" (620 to 660) lies wholly
// inside "under" (600 to 700) for the tooltip test. Moving any of them means changing the sampled
// points too.
std::string furnitureState() {
  const std::string box = "class=\"UIActorButton\" spriteResource=\"F/white.sprite\" spriteAnim=\"plain\"";
  return "<GxAnim2DAttribute>" + animation("textFly", kTextFly) + animation("textFlyRed", kTextFlyRed) +
         animation("fadeIn", kFadeIn) + animation("fadeOut", kFadeOut) +
         animation("fadeInTooltip", kFadeInTooltip) + animation("fadeOutTooltip", kFadeOutTooltip) +
         animation("out", kOut) +
         "</GxAnim2DAttribute>"
         // The game layer: a red backdrop, buttons with tooltips, one stacked over another.
         "<UILayer id=\"GameLayer\">"
         "<UIActor id=\"backdrop\" " + box + " position=\"0,0\" scale=\"32,24\" color=\"255,0,0,255\" donotenable=\"true\"/>"
         "<UIActor id=\"under\" position=\"600,100\" border=\"0,0,100,100\" tooltip=\"$under\"/>"
         "<UIActor id=\"over\" position=\"620,120\" border=\"0,0,40,40\" tooltip=\"$over\" outAnim=\"out\"/>"
         "<UIActor id=\"bare\" position=\"700,300\" border=\"0,0,40,40\"/>"
         "<UIActor id=\"locked\" position=\"800,100\" border=\"0,0,40,40\" enabled=\"false\" "
         "  tooltip=\"$open\" disabled-tooltip=\"${pushNext}\"/>"
         "<UIActor id=\"menuBtn_survey\" position=\"0,0\" enabled=\"false\"/>"
         "<UIActor id=\"hidden\" position=\"0,0\" visible=\"false\" enabled=\"false\" outAnim=\"out\"/>"
         "</UILayer>"
         "<UILayer id=\"HudLayer\">"
         "<UIActor id=\"pauseButton\" position=\"400,-100\" border=\"0,0,200,110\"/>"
         "<UIActor id=\"pauseText\" position=\"420,-70\"/>"
         "<UIActor id=\"timeRemaining\" class=\"UIActorText\" position=\"900,20\"/>"
         "<UIActor id=\"arrow\" class=\"UIActorButton\" spriteResource=\"F/white.sprite\" spriteAnim=\"dial\" position=\"950,60\"/>"
         "<UIActor id=\"arrowshort\" class=\"UIActorButton\" spriteResource=\"F/white.sprite\" spriteAnim=\"dial\" position=\"950,60\"/>"
         "</UILayer>"
         // The overlays: green dust and blue glow over the middle, overlapping on [300, 340).
         "<UILayer id=\"Dust\"><UIActor id=\"mote\" " + box + " position=\"260,400\" scale=\"2.5,1\" color=\"0,255,0,255\"/></UILayer>"
         "<UILayer id=\"Glow\"><UIActor id=\"haze\" " + box + " position=\"300,400\" scale=\"2.5,1\" color=\"0,0,255,255\"/></UILayer>"
         "<UILayer id=\"CursorLayer\">"
         "<UIActor id=\"Cursor\" position=\"0,0\"/>"
         "<UIActor id=\"CursorEffect\" position=\"0,0\"/>"
         "<UIActor id=\"CursorGlow\" " + box + "/>"
         "<UIActor id=\"tooltip\" class=\"UIActorText\" visible=\"false\"/>"
         // A white square where the overlays overlap the main layer's content.
         "<UIActor id=\"onTop\" " + box + " position=\"330,400\" scale=\"0.25,1\"/>"
         "</UILayer>"
         "<UILayer id=\"OptionsLayer\"><UIActor id=\"o1\" position=\"0,0\"/><UIActor id=\"faint\" position=\"0,0\" color=\"255,255,255,5\"/>"
         "<UIActor id=\"steady\" position=\"0,0\" donotanimate=\"true\"/></UILayer>"
         "<UILayer id=\"ProfileLayer\"><UIActor id=\"p1\" position=\"0,0\"/></UILayer>";
}

// Global because the shell table takes plain function pointers, so its lambda cannot capture
// anything. It outlives a test, so a test that reads it has to clear it first.
std::vector<std::string> g_cursors;
const ShellServices kCursorShell = {nullptr, nullptr, nullptr, nullptr,
                                    [](const char* name) { g_cursors.push_back(name ? name : "(none)"); }, nullptr, nullptr};

// A fixed time past noon, so that the clock test also covers folding 14 hours onto a twelve-hour
// dial.
void twoTwenty(int32_t& hours, int32_t& minutes) {
  hours = 14;
  minutes = 20;
}
// The default random draw. A constant makes glow colour and scale repeatable from run to run.
float zero() { return 0.0f; }

// The GL fixture's window, opened through its own entry points.
struct Window : GLFixture {
  using GLFixture::openWindow;
  using GLFixture::SetUp;
  // The base class leaves this pure virtual, so an empty body is needed before a Window can be
  // created as a plain local object. It is never run as a test.
  void TestBody() override {}
};

// Builds one "furniture" screen for each test on top of a real window. Tests drive the screen
// through its own calls, then check actor state, the layer order or pixels read back from the
// frame. A test may replace "screen" with another instance, since TearDown deletes whatever it
// points to.
class FurnitureTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Window window;
    window.SetUp();
    // A fatal assertion inside window.SetUp() returns from that function only, so the failure has
    // to be checked here before graphics are used. "screen" is then still null, which TearDown's
    // delete accepts.
    if (HasFatalFailure()) return;
    recordMainThreadId();
    // The registration outlives a single test, so a second test in the same process must not
    // repeat it.
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
    GraphicsManager* g = GraphicsManager::getInstance();
    g->initGraphics();
    g->setClearColor(TavColour::fromRGBA(0));
    CommandScreen::registerClass();
    // The sprite, texture, strings and state files have to be written before the package and
    // states that refer to them are loaded below.
    m_data.write("F/white.tga", whiteTga());
    m_data.write("F/white.sprite", kSprites);
    m_data.write("F/strings.str",
                 "<Strings><Table><S id=\"time_remaining_format\" text=\"%d:%02d\"/></Table></Strings>");
    m_data.write("States/furniture.xml", stateXml("Furniture", furnitureState()));
    ResourceManager::getInstance()->loadPackage(wide("F"), false, false);
    loadStates();
    ResourceManager::getInstance()->finishLoading();
    // These hooks are static and are set before the screen exists, so nothing it does while
    // initialising can see a real random number or the real time.
    GameState::setFurnitureRandom(&zero);
    GameState::setGlowFlicker(0.0f, 1.0f);
    GameState::setWallClock(&twoTwenty);
    screen = new CommandScreen();
    screen->setParameters(wide("furniture"));
    screen->initState();
  }
  void TearDown() override {
    // The screen goes first, while the managers set up by the base fixture still exist. The static
    // hooks are then cleared so that a later test does not inherit this one's random source, clock
    // or cursor recorder.
    delete screen;
    GameState::setFurnitureRandom(nullptr);
    GameState::setWallClock(nullptr);
    installShellServices(nullptr);
    FrameworkTest::TearDown();
  }

  // Stores the event with the game manager as well as sending the move to the screen, so that
  // calls taking no position, such as updateCursor() and showTooltipAtStylus(), work from the same
  // point as the move handler.
  void stylusAt(int16_t x, int16_t y) {
    StylusEvent event;
    event.setPosition(x, y);
    gm()->setLastStylusEvent(event);
    screen->onStylusMove(event);
  }
  // Renders a new frame on each call. To check several points of one picture, call this once and
  // then use GLFixture::readPixel for the rest.
  static Pixel drawAndRead(int x, int y) {
    GraphicsManager::getInstance()->renderFrame(16, false);
    return GLFixture::readPixel(x, y);
  }
  // Compares red, green and blue separately and ignores alpha. The small tolerance absorbs
  // rounding in blending: with the default of 2, a wanted 57 accepts 55 to 59.
  static bool near(const Pixel& p, int r, int g, int b, int tolerance = 2) {
    auto close = [tolerance](int a, int want) { return a - want <= tolerance && want - a <= tolerance; };
    return close(p.r, r) && close(p.g, g) && close(p.b, b);
  }
  // Lists the layers from bottom to top, as "[GameLayer][HudLayer]". A layer that is not a UILayer
  // appears as "[?]" instead of being dropped, so an unexpected one still fails the comparison.
  static std::string order() {
    std::string out;
    const TavList<GxLayer*>& list = GraphicsManager::getInstance()->getActiveLayers();
    for (auto* n = list.begin(); n != list.end(); n = list.next(n)) {
      const UILayer* layer = dynamic_cast<const UILayer*>(n->value);
      out += "[" + (layer ? narrow(layer->getId()) : std::string("?")) + "]";
    }
    return out;
  }
  // Identifies the current animation by its length. A missing actor and an actor without an
  // animation both give 0.
  static int maxFrame(const UIActor* actor) {
    const GxAnim2DAttribute* anim = actor ? actor->getAnim() : nullptr;
    return anim ? static_cast<int>(anim->getMaxFrameSet()) : 0;
  }
  UIActor* actor(const char* layer, const char* id) const { return screen->actor(layer, id); }

  CommandScreen* screen = nullptr;
};

// The screen's tests reach protected state through it.
class FlyScreen : public CommandScreen {
public:
  int32_t lastFly() const { return m_iLastFlySecond; }
};

}  // namespace

TEST_F(FurnitureTest, TheTorchGlowsWarmAtLevelOneAndBlackAtLevelZero) {
  stylusAt(200, 200);
  screen->setTorchLevel(1.0f);
  screen->updateCursor();
  // Moved once into the game layer, disabled, drawn below the main layer's content.
  UIActor* glow = actor("GameLayer", "CursorGlow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(actor("CursorLayer", "CursorGlow"), nullptr);
  EXPECT_FALSE(glow->isEnabled());
  // With every random draw at 0 the glow has its unflickered colour. It is opaque, so the pixel
  // read next shows this colour with none of the red backdrop mixed in.
  EXPECT_EQ(glow->getColor(), TavColour(57, 51, 27, 255));
  EXPECT_TRUE(near(drawAndRead(210, 210), 57, 51, 27)) << ::testing::PrintToString(GLFixture::readPixel(210, 210));

  screen->setTorchLevel(0.0f);
  screen->updateCursor();
  // Level zero blackens the glow but keeps alpha at 255. It still hides the backdrop beneath it,
  // which is why the pixel turns black and not red.
  EXPECT_EQ(glow->getColor(), TavColour(0, 0, 0, 255));
  EXPECT_TRUE(near(drawAndRead(210, 210), 0, 0, 0));
  EXPECT_TRUE(near(GLFixture::readPixel(100, 100), 255, 0, 0));  // the backdrop around it
}

TEST_F(FurnitureTest, TheTorchFlickersAndScalesWithTheRandomDraws) {
  // Replaces the fixture's constant 0 with the other end of the range. Against the steady glow of
  // 57, 51, 27 each channel drops slightly, and the two axes grow by different amounts.
  GameState::setFurnitureRandom([] { return 1.0f; });
  screen->setTorchLevel(1.0f);
  screen->updateCursor();  // flicker 0.25, scale (1.0125, 1.05)
  UIActor* glow = actor("GameLayer", "CursorGlow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->getColor(), TavColour(54, 47, 26, 255));
  EXPECT_FLOAT_EQ(glow->getScale().x, 1.0125f);
  EXPECT_FLOAT_EQ(glow->getScale().y, 1.05f);
}

TEST_F(FurnitureTest, TheCursorStaysInsideTheGameLayerAndFollowsTheOption) {
  installShellServices(&kCursorShell);
  g_cursors.clear();
  ProfileManager::getInstance()->setCursor(1.0f);
  // The far corner of a 1024 by 768 screen. The cursor is held 14 px short of it in x and 19 px in
  // y, while the effect sits 20 px right of and below the cursor and may pass the edge: 1009 + 20
  // = 1029.
  stylusAt(1023, 767);
  screen->updateCursor();
  UIActor* cursor = actor("CursorLayer", "Cursor");
  UIActor* effect = actor("CursorLayer", "CursorEffect");
  ASSERT_NE(cursor, nullptr);
  ASSERT_NE(effect, nullptr);
  EXPECT_FLOAT_EQ(cursor->getUIPosition().x, 1009.0f);
  EXPECT_FLOAT_EQ(cursor->getUIPosition().y, 748.0f);
  EXPECT_FLOAT_EQ(effect->getUIPosition().x, 1029.0f);
  EXPECT_FLOAT_EQ(effect->getUIPosition().y, 768.0f);
  EXPECT_FALSE(cursor->isVisible());  // the window's own cursor shows
  EXPECT_EQ(g_cursors, (Lines{"CURSOR"}));

  ProfileManager::getInstance()->setCursor(0.0f);
  ProfileManager::getInstance()->setRenderQuality(0.5f);
  // Updated twice on purpose: the list below gains a single "BLANK", so the shell is told about
  // the cursor when it changes and not on every update.
  screen->updateCursor();
  screen->updateCursor();
  EXPECT_TRUE(cursor->isVisible());
  EXPECT_FALSE(effect->isVisible());  // low quality: no cursor effect
  EXPECT_EQ(g_cursors, (Lines{"CURSOR", "BLANK"}));
  screen->setCursorShown(false);
  screen->updateCursor();
  EXPECT_FALSE(cursor->isVisible());

  // Covered by another screen, it shows no cursor and no torch until it updates again.
  screen->setCursorShown(true);
  // Shown by hand, so that the check after suspend() proves the tooltip was hidden by it and was
  // not hidden already.
  actor("CursorLayer", "tooltip")->show();
  screen->suspend(false);
  EXPECT_FALSE(actor("CursorLayer", "tooltip")->isVisible());
  EXPECT_FALSE(cursor->isVisible());
  EXPECT_FALSE(actor("GameLayer", "CursorGlow")->isVisible());
  screen->updateCursor();
  EXPECT_TRUE(cursor->isVisible());
  EXPECT_TRUE(actor("GameLayer", "CursorGlow")->isVisible());
}

TEST_F(FurnitureTest, OverlaysFadeInBelowTheMainLayerAndShowTheirAlpha) {
  EXPECT_EQ(order(), "[GameLayer][HudLayer][Dust][Glow][CursorLayer]");
  UILayer* dust = screen->layer("Dust");
  UILayer* glow = screen->layer("Glow");
  // Hidden until a screen asks for them.
  screen->update(0.1f);
  EXPECT_FALSE(dust->isVisible());
  EXPECT_FALSE(dust->isActive());
  EXPECT_TRUE(near(drawAndRead(280, 410), 255, 0, 0));

  // The arguments are the target opacity and the change per second. Opacity starts at -1, so the
  // first half second at this speed passes before anything can be seen.
  GameState::setOverlayFade(1.0f, 2.0f);
  for (int i = 0; i < 3; ++i) screen->update(0.25f);  // -1 + 1.5
  EXPECT_FLOAT_EQ(GameState::getOverlayOpacity(), 0.5f);
  EXPECT_TRUE(dust->isVisible());
  EXPECT_TRUE(glow->isActive());
  // Half of 255 is 127.5, cut down to 127. Blended over the red backdrop that leaves 255 - 127 =
  // 128 red and 127 green, the pixel expected below.
  EXPECT_EQ(actor("Dust", "mote")->getColor().a, 127);
  // Half-transparent green dust over the red backdrop.
  EXPECT_TRUE(near(drawAndRead(280, 410), 128, 127, 0, 3)) << ::testing::PrintToString(GLFixture::readPixel(280, 410));

  screen->update(0.25f);
  // Each step adds 0.25 * 2 = 0.5. The first already reaches 1.0, so this one would give 1.5
  // without the stop at the target.
  screen->update(0.25f);  // stops at the target
  EXPECT_FLOAT_EQ(GameState::getOverlayOpacity(), 1.0f);
  // Dust, then Glow over it, then the main layer over both.
  EXPECT_TRUE(near(drawAndRead(280, 410), 0, 255, 0));
  EXPECT_TRUE(near(GLFixture::readPixel(320, 410), 0, 0, 255));
  EXPECT_TRUE(near(GLFixture::readPixel(334, 410), 255, 255, 255));

  // Held hidden, the glow goes while the dust stays.
  GameState::setGlowHidden(true);
  // The fade now heads down from 1.0 and has reached about 0.9 after 0.1 s. The dust is therefore
  // still visible, and the glow can only be gone because it is held hidden.
  GameState::setOverlayFade(0.5f, 1.0f);
  screen->update(0.1f);
  EXPECT_FALSE(glow->isVisible());
  EXPECT_TRUE(dust->isVisible());
  // Static state that TearDown does not reset, so it has to be put back here for the tests that
  // follow.
  GameState::setGlowHidden(false);
}

TEST_F(FurnitureTest, LowRenderQualityFadesTheOverlaysOutWhateverTheTarget) {
  // Fast enough to get from -1 to the target in a single update: 0.1 * 100 = 10, held at 1.0.
  GameState::setOverlayFade(1.0f, 100.0f);
  screen->update(0.1f);
  EXPECT_FLOAT_EQ(GameState::getOverlayOpacity(), 1.0f);
  ProfileManager::getInstance()->setRenderQuality(0.5f);
  screen->update(0.25f);
  // A quarter second took off 0.5, a rate of 2 per second. At the 100 per second set above, the
  // overlays would have vanished at once, so the low-quality fade uses its own speed.
  EXPECT_FLOAT_EQ(GameState::getOverlayOpacity(), 0.5f);
  screen->update(0.25f);
  screen->update(0.25f);
  // The second of these two steps leaves the opacity at 0 and does not go on toward the -1 it
  // started from.
  EXPECT_FLOAT_EQ(GameState::getOverlayOpacity(), 0.0f);
  EXPECT_FALSE(screen->layer("Dust")->isVisible());
}

TEST_F(FurnitureTest, TheRibbonDropsWhileHoveredAndAtTheStartOfATimedScreen) {
  UIActor* button = actor("HudLayer", "pauseButton");
  UIActor* text = actor("HudLayer", "pauseText");
  ASSERT_NE(button, nullptr);
  // Tucked away: rising toward -100 from where it is, the text 30 px below it.
  screen->updatePauseRibbon(0.1f);
  EXPECT_EQ(screen->audio, (Lines{"stopSound:Sound/Ribbon_Down.wav,0", "stopSound:Sound/Ribbon_Up.wav,0",
                                  "playSound:Sound/Ribbon_Up.wav,0,0"}));
  screen->audio.clear();

  // The tucked button spans y -100 to 10, since its border is 110 high, so only its lowest 10 px
  // are on the screen. The point 450,5 falls in that strip.
  screen->setStylus(450.0f, 5.0f);  // over the button's edge that shows
  // Six seconds in small steps, long enough for the ribbon to come to rest at -5, with the text
  // still 30 px below it at 25.
  for (int i = 0; i < 60; ++i) screen->updatePauseRibbon(0.1f);
  EXPECT_NEAR(button->getUIPosition().y, -5.0f, 0.1f);
  EXPECT_NEAR(text->getUIPosition().y, 25.0f, 0.1f);
  EXPECT_FLOAT_EQ(text->getUIPosition().x, 420.0f);
  // Down once, then both stopped once the ribbon has come to rest.
  ASSERT_GE(screen->audio.size(), 3u);
  EXPECT_EQ(screen->audio[2], "playSound:Sound/Ribbon_Down.wav,0,0");
  // Three entries come from the change of direction (two stops and a play) and two more stops from
  // coming to rest. Sixty updates add nothing else, so the sound is not restarted on every frame.
  EXPECT_EQ(screen->audio.size(), 5u);

  screen->audio.clear();
  screen->setStylus(10.0f, 700.0f);
  screen->updatePauseRibbon(0.1f);
  // The second update adds no entry: the direction is unchanged and the ribbon is still moving, so
  // neither a new sound nor the final stops are due.
  screen->updatePauseRibbon(0.1f);
  EXPECT_EQ(screen->audio, (Lines{"stopSound:Sound/Ribbon_Down.wav,0", "stopSound:Sound/Ribbon_Up.wav,0",
                                  "playSound:Sound/Ribbon_Up.wav,0,0"}));
  EXPECT_LT(button->getUIPosition().y, -5.0f);

  // Between 3 and 8 s into a timed screen (hard: the limit stays as set) it drops by itself.
  ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide("hard"));
  screen->setTimeLimit(600.0);
  // These are 2, 3.5 and 7.5 s into the 600 s limit. At 2 s the ribbon is already heading up, and
  // at 7.5 s it is still held down, so a drop sound is expected at 3.5 s alone. Clearing the audio
  // in each round keeps back() from seeing an earlier one.
  for (double left : {598.0, 596.5, 592.5}) {
    screen->setTimeLeft(left);
    screen->audio.clear();
    screen->update(0.01f);
    const bool down = left == 596.5;  // the ribbon's target changes only there
    EXPECT_EQ(!screen->audio.empty() && screen->audio.back() == "playSound:Sound/Ribbon_Down.wav,0,0", down) << left;
  }
}

TEST_F(FurnitureTest, ClockHandsShowTheWallClockOrTheTimeLeftInHardDifficulty) {
  auto* longHand = dynamic_cast<UIActorButton*>(actor("HudLayer", "arrow"));
  auto* shortHand = dynamic_cast<UIActorButton*>(actor("HudLayer", "arrowshort"));
  ASSERT_NE(longHand, nullptr);
  ASSERT_NE(shortHand, nullptr);
  // The long hand stands at minute 20, and 20 * 30 frames = 600. The short hand counts 2:20 as 140
  // of 720 minutes. Updating the hands with zero time lets the test read the frame without
  // playback moving it on.
  screen->updateClockArrows();  // 14:20
  longHand->update(0.0f);
  shortHand->update(0.0f);
  EXPECT_FLOAT_EQ(longHand->getSpriteAnimFrame(), 600.0f);
  EXPECT_FLOAT_EQ(shortHand->getSpriteAnimFrame(), 360.0f);  // ceil(140 / 720 x 60) = 12, x 30
  EXPECT_TRUE(longHand->isAnimPaused());
  EXPECT_TRUE(shortHand->isAnimPaused());

  ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide("hard"));
  // 3600 - 547.5 = 3052.5 s is 50 minutes and 52.5 seconds. In this mode the long hand shows the
  // seconds and the short hand the minutes, both cut to whole numbers: 52 and 50.
  screen->setTimeLeft(547.5);  // 3052.5 s elapsed of the hour
  screen->updateClockArrows();
  longHand->update(0.0f);
  shortHand->update(0.0f);
  EXPECT_FLOAT_EQ(longHand->getSpriteAnimFrame(), 52.0f * 30.0f);
  EXPECT_FLOAT_EQ(shortHand->getSpriteAnimFrame(), 50.0f * 30.0f);

  // Unpaused by hand, so that the check below shows showClockArrows() pausing the hand again.
  longHand->setAnimPaused(false);
  screen->showClockArrows();
  EXPECT_TRUE(longHand->isAnimPaused());
}

TEST_F(FurnitureTest, TheTimeTextFliesAtItsIntervalsOncePerSecond) {
  // The fixture's screen is a plain CommandScreen, which does not expose the last fly second. Its
  // replacement is set up the same way and is deleted by TearDown through "screen".
  delete screen;
  FlyScreen* fly = new FlyScreen();
  screen = fly;
  screen->setParameters(wide("furniture"));
  screen->initState();
  auto* text = dynamic_cast<UIActorText*>(actor("HudLayer", "timeRemaining"));
  ASSERT_NE(text, nullptr);

  // Without hard difficulty the text is empty.
  screen->setTimeLeft(1800.0);
  screen->updateTimeText();
  EXPECT_EQ(narrow(text->getTextKey()), "");

  ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide("hard"));
  // The arguments are the normal interval, the time left from which red flies start, and the red
  // interval. 1790 gets none, being no multiple of 60 and still above 1750. 1740 is a multiple of
  // both 60 and 10, and there the normal fly wins.
  screen->setFlies(60, 1750, 10);
  std::vector<std::pair<int, int>> flies;
  // Steps of a quarter second visit each whole second several times, so a fly repeated within one
  // second would have to be kept out by the stored last second. A fly is noticed here by that
  // second changing.
  for (double left = 1800.2; left > 1699.0; left -= 0.25) {
    screen->setTimeLeft(left);
    const int32_t before = fly->lastFly();
    screen->updateTimeText();
    if (fly->lastFly() != before) flies.push_back({fly->lastFly(), maxFrame(text)});
  }
  EXPECT_EQ(flies, (std::vector<std::pair<int, int>>{{1800, kTextFly},
                                                     {1750, kTextFlyRed},
                                                     {1740, kTextFly},
                                                     {1730, kTextFlyRed},
                                                     {1720, kTextFlyRed},
                                                     {1710, kTextFlyRed},
                                                     {1700, kTextFlyRed}}));
  // A fraction does not cut the shown second down: 1799.6 still reads 30:00. The text comes from
  // the "%d:%02d" string written in SetUp, with "$" put in front of it in the key.
  screen->setTimeLeft(1799.6);
  screen->updateTimeText();
  EXPECT_EQ(narrow(text->getTextKey()), "$30:00");
  screen->setTimeLeft(65.0);
  screen->updateTimeText();
  EXPECT_EQ(narrow(text->getTextKey()), "$1:05");
}

TEST_F(FurnitureTest, AFlyIntervalOfZeroOrLessNeverPlays) {
  delete screen;
  FlyScreen* fly = new FlyScreen();
  screen = fly;
  screen->setParameters(wide("furniture"));
  screen->initState();
  ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide("hard"));
  // The red start of 5000 lies far above the 600 to 590 s tested, so every time here is in the red
  // range and both intervals come into play. A last fly second of -1 means none has played.
  for (auto [show, red] : {std::pair<int, int>{0, 0}, {-1, -1}, {0, -5}}) {
    screen->setFlies(show, 5000, red);
    for (double left = 600.0; left > 590.0; left -= 0.5) {
      screen->setTimeLeft(left);
      screen->updateTimeText();  // no division by zero
    }
    EXPECT_EQ(fly->lastFly(), -1) << show << "," << red;
  }
  // playTimeTextFly brings the HUD back to full alpha and flies the text.
  actor("HudLayer", "pauseButton")->setAlpha(0);
  screen->playTimeTextFly();
  EXPECT_EQ(actor("HudLayer", "pauseButton")->getColor().a, 255);
  EXPECT_EQ(maxFrame(actor("HudLayer", "timeRemaining")), kTextFly);
}

// A tooltip shown at the stylus near the right side ends inside the screen, whatever the length
// of its text (a translation runs longer); a short one stays at the stylus.
TEST_F(FurnitureTest, ALongTooltipNearTheRightSideIsMovedLeftOntoTheScreen) {
  uitest::FontResourceScope fonts;
  ASSERT_NE(fonts.font(), nullptr);
  auto* tooltip = dynamic_cast<UIActorText*>(actor("CursorLayer", "tooltip"));
  ASSERT_NE(tooltip, nullptr);
  tooltip->getTextActor()->setFont(fonts.font());
  // A negative x makes the tooltip follow the stylus instead of standing at a fixed place.
  screen->setTooltipPos(-1.0f, 0.0f);
  screen->showTooltipAtStylus();
  struct Case {
    const char* text;
    uint8_t anchor;
    bool moved;
  };
  const Case cases[] = {
      {"Hm", 0, false},
      {"Klicke an, was das eine Bild hat und dem anderen fehlt", 0, true},
      {"Klicke an, was das eine Bild hat und dem anderen fehlt", GxActor2DText::kAnchorCentre, true},
      {"Klicke an, was das eine Bild hat und dem anderen fehlt und noch viel mehr als eine Zeile fassen kann", 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tooltip->getTextActor()->setTextFlags(c.anchor);
    // The disabled actor "locked" at 800,100 has "${pushNext}" as its disabled tooltip, so this
    // value becomes the text shown when the stylus reaches 810,110.
    gm()->setValue(wide("pushNext"), wide(c.text));
    stylusAt(700, 300);  // off every actor: the next one shows anew
    stylusAt(810, 110);
    ASSERT_EQ(narrow(tooltip->getResolvedText()), c.text);
    const float width = tooltip->getTextWidth();
    ASSERT_GT(width, 0.0f);
    float left = tooltip->getUIPosition().x;
    // A centred text has its position in its middle, so its left end is half a width further left.
    // At 200 px wide and x = 916 it would run from 816 to 1016.
    if (c.anchor == GxActor2DText::kAnchorCentre) left -= width * 0.5f;
    if (c.moved) {
      EXPECT_LT(tooltip->getUIPosition().x, 810.0f);
      // The screen keeps an 8 px margin at both sides, leaving 1016 - 8 = 1000 px and a little
      // more for text. A text too wide for that cannot meet both margins, so only its left end is
      // checked.
      if (width < 1000.0f) {
        EXPECT_NEAR(left + width, 1016.0f, 0.01f);
      }
      EXPECT_GE(left, 8.0f - 0.01f);
    } else {
      EXPECT_FLOAT_EQ(tooltip->getUIPosition().x, 810.0f);
    }
    EXPECT_FLOAT_EQ(tooltip->getUIPosition().y, 110.0f);
  }
  // The tooltip actor lives until TearDown, but the font scope ends with this test, so the actor
  // must let go of the font first.
  tooltip->getTextActor()->setFont(nullptr);
}

TEST_F(FurnitureTest, TooltipsComeFromTheTopmostActorAndShowGameValues) {
  auto* tooltip = dynamic_cast<UIActorText*>(actor("CursorLayer", "tooltip"));
  ASSERT_NE(tooltip, nullptr);
  screen->showTooltipAtStylus();
  ASSERT_TRUE(GameState::areTooltipsEnabled());
  stylusAt(630, 130);  // inside both "under" and "over", which lies on top
  EXPECT_TRUE(tooltip->isVisible());
  EXPECT_EQ(narrow(tooltip->getTextKey()), "$over");
  EXPECT_EQ(maxFrame(tooltip), kFadeInTooltip);
  // With no position set, the tooltip stands at this fixed place, wherever the stylus is.
  EXPECT_FLOAT_EQ(tooltip->getUIPosition().x, 16.0f);
  EXPECT_FLOAT_EQ(tooltip->getUIPosition().y, 742.0f);

  stylusAt(610, 180);  // only "under"
  EXPECT_EQ(narrow(tooltip->getTextKey()), "$under");
  stylusAt(710, 310);  // an actor without a tooltip: passed over, nothing found
  // The tooltip is faded out here and not hidden at once, so the test looks at its animation and
  // not at its visibility.
  EXPECT_EQ(maxFrame(tooltip), kFadeOutTooltip);

  // A disabled actor shows its "disabled-tooltip"; "${key}" shows the game-wide value.
  gm()->setValue(wide("pushNext"), wide("StoryBook"));
  screen->setTooltipPos(-1.0f, 0.0f);
  stylusAt(810, 110);
  EXPECT_EQ(narrow(tooltip->getTextKey()), "$StoryBook");
  EXPECT_FLOAT_EQ(tooltip->getUIPosition().x, 810.0f);  // at the stylus

  screen->hideTooltip();
  EXPECT_FALSE(tooltip->isVisible());
  EXPECT_FALSE(GameState::areTooltipsEnabled());
  stylusAt(630, 130);
  EXPECT_FALSE(tooltip->isVisible());  // disabled until shown at the stylus again
  // No further move is sent. The tooltip appears from the position stored while tooltips were
  // disabled, so the player need not move the stylus to get it back.
  screen->showTooltipAtStylus();
  EXPECT_TRUE(tooltip->isVisible());
  EXPECT_EQ(narrow(tooltip->getTextKey()), "$over");
}

TEST_F(FurnitureTest, PopupsReplaceEachOtherAndRemovePopupReactivatesTheGame) {
  UILayer* game = screen->layer("GameLayer");
  UILayer* options = screen->layer("OptionsLayer");
  UILayer* profile = screen->layer("ProfileLayer");
  // The popup goes above the HUD but below the overlays and cursor. The game layer stays visible
  // behind it and only stops being active.
  screen->showProgressScreen(wide("OptionsLayer"));
  EXPECT_EQ(screen->getPopupLayer(), screen->entry("OptionsLayer"));
  EXPECT_EQ(order(), "[GameLayer][HudLayer][OptionsLayer][Dust][Glow][CursorLayer]");
  EXPECT_TRUE(options->isActive());
  EXPECT_FALSE(game->isActive());
  EXPECT_TRUE(game->isVisible());
  // Faded in: visible actors but those marked "donotanimate", however faint.
  EXPECT_EQ(maxFrame(actor("OptionsLayer", "o1")), kFadeIn);
  // The actor is disabled while the fade-in plays, so it cannot be used yet.
  EXPECT_FALSE(actor("OptionsLayer", "o1")->isEnabled());
  EXPECT_EQ(maxFrame(actor("OptionsLayer", "faint")), kFadeIn);
  EXPECT_EQ(maxFrame(actor("OptionsLayer", "steady")), 0);

  screen->showProgressScreen(wide("ProfileLayer"));
  EXPECT_EQ(order(), "[GameLayer][HudLayer][ProfileLayer][Dust][Glow][CursorLayer]");
  EXPECT_FALSE(options->isActive());
  EXPECT_TRUE(profile->isActive());
  // An unknown name is ignored and the current popup stays; the screen is not left without one.
  screen->showProgressScreen(wide("NoSuchLayer"));
  EXPECT_EQ(screen->getPopupLayer(), screen->entry("ProfileLayer"));

  // "fadeOutPopup" fades the popup's actors but the faint ones.
  screen->showProgressScreen(wide("OptionsLayer"));
  screen->event("fadeOutPopup");
  EXPECT_EQ(maxFrame(actor("OptionsLayer", "o1")), kFadeOut);
  // "faint" has an alpha of 5. The fade-out skips it, so it still carries the animation given to
  // it by the fade-in.
  EXPECT_EQ(maxFrame(actor("OptionsLayer", "faint")), kFadeIn);

  screen->event("removePopup");
  EXPECT_EQ(screen->getPopupLayer(), nullptr);
  EXPECT_TRUE(game->isActive());
  EXPECT_FALSE(options->isActive());
  EXPECT_EQ(order(), "[GameLayer][HudLayer][Dust][Glow][CursorLayer]");
}

TEST_F(FurnitureTest, OutAnimsAndEnablingTouchOnlyTheActorsTheyName) {
  screen->playOutAnims();
  EXPECT_EQ(maxFrame(actor("GameLayer", "over")), kOut);
  EXPECT_EQ(maxFrame(actor("GameLayer", "hidden")), 0);  // invisible
  EXPECT_EQ(maxFrame(actor("GameLayer", "under")), 0);   // no "outAnim"

  // Disabled first, since an actor that is already enabled could not show whether "donotenable" is
  // respected.
  actor("GameLayer", "backdrop")->setEnabled(false);
  // Passes over "menuBtn_survey" by its id, while enableActors() below includes it. Both respect
  // "donotenable", and an invisible actor is enabled like the rest.
  screen->enableMenuButtons();
  EXPECT_TRUE(actor("GameLayer", "locked")->isEnabled());
  EXPECT_TRUE(actor("GameLayer", "hidden")->isEnabled());
  EXPECT_FALSE(actor("GameLayer", "menuBtn_survey")->isEnabled());
  EXPECT_FALSE(actor("GameLayer", "backdrop")->isEnabled());  // "donotenable"
  screen->enableActors(screen->entry("GameLayer"));
  EXPECT_TRUE(actor("GameLayer", "menuBtn_survey")->isEnabled());
  EXPECT_FALSE(actor("GameLayer", "backdrop")->isEnabled());
}
