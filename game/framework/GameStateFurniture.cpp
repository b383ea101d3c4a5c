// GameState: the furniture every game screen gets from its UI, each piece found by id and
// skipped when the UI lacks it.
//
//   cursor      "Cursor", "CursorEffect" and "CursorGlow" of the main layer follow the last
//               stylus event; the torch glow ("CursorGlow", moved once into the game layer so
//               that it draws below the main layer) flickers in a warm colour scaled by the
//               torch level. The option "cursor" swaps the in-game cursor for the window's.
//   overlays    "Glow" and "Dust", shared by every screen, fade toward the target that
//               setOverlayFade gives; low render quality fades them out.
//   ribbon      "pauseButton" of "HudLayer" drops down while hovered and between 3 and 8 s of
//               a timed screen, with its sounds; "pauseText" follows it.
//   clock       the hands "arrow" and "arrowshort" show the remaining time (hard difficulty) or
//               the wall clock; "timeRemaining" shows minutes and seconds and flies now and then.
//   tooltips    the topmost actor under the stylus with a "tooltip" ("disabled-tooltip" while
//               disabled) shows it in the main layer's "tooltip" actor.
//   popups      one popup layer at a time over the screen, faded in.
#include <cmath>
#include <ctime>
#include <utility>

#include "engine/core/math/Random.h"
#include "engine/files/StringManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameState.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/PageEffect.h"

namespace {

// The first opacity, -1, differs from the first target, so the first update does not return early;
// as it is not above 0, the overlays start hidden.
struct OverlayFade {
  float opacity = -1.0f;
  float target = 0.0f;
  float speed = 0.0f;  // opacity per second
};
// Shared by all GameState objects, like the overlays themselves, so a fade goes on across a change
// of screen.
OverlayFade g_fade;

// systemCursorSet stays false until the window's cursor has been set once, which forces that first
// call. flicker and scale are running averages carried from one update to the next.
struct CursorState {
  bool systemCursor = false;  // the window shows "CURSOR" (else "BLANK")
  bool systemCursorSet = false;
  float flicker = 0.5f;
  float scale = 1.0f;
};
CursorState g_cursor;

// shown, actor and text describe the last tooltip found, so that an unchanged one is not started
// again. enabled is what areTooltipsEnabled reports; updateTooltip does not read it.
struct TooltipState {
  bool enabled = true;
  bool shown = false;
  const UIActor* actor = nullptr;  // compared only, never followed
  TavWString text;
};
TooltipState g_tooltip;

// True from the start of a ribbon sound until the ribbon has almost stopped, so that the sounds
// are stopped once and not on every update.
bool g_bRibbonSound = false;

// Replaceable sources. Null selects the system clock and gameRandom; without a chapter query the
// loading text is left alone.
GameState::WallClock g_wallClock = nullptr;
GameState::UnitRandom g_random = nullptr;
GameState::ChapterQuery g_chapterQuery = nullptr;

const char* const kHardDifficulty = "hard";
const char* const kRibbonDown = "Sound/Ribbon_Down.wav";
const char* const kRibbonUp = "Sound/Ribbon_Up.wav";
// Ribbon heights: dropped down and tucked away.
constexpr int32_t kRibbonShown = -5;
constexpr int32_t kRibbonTucked = -100;
// Share of the remaining distance covered per second, not pixels per second.
constexpr float kRibbonSpeed = 4.0f;
// The window of a timed screen's start in which the ribbon drops down by itself, in seconds.
constexpr double kRibbonHintStart = 3.0;
constexpr double kRibbonHintEnd = 8.0;
// Below this render quality the overlays fade out.
constexpr float kOverlayQuality = 0.75f;
constexpr float kLowQualityFade = 2.0f;
// The cursor stays this far inside the game layer's right and bottom edges.
constexpr float kCursorMarginX = 15.0f;
constexpr float kCursorMarginY = 20.0f;
const TavVector2D kCursorEffectOffset(20.0f, 20.0f);
// A fading-out actor whose alpha is below this takes no part in a "fadeOut".
constexpr uint8_t kFadeOutMinAlpha = 10;

float unitRandom() { return g_random ? g_random() : gameRandom.nextFloat(); }

void systemWallClock(int32_t& hours, int32_t& minutes) {
  const time_t now = time(nullptr);
  struct tm local;
  // When the conversion fails, the clock reads 0:00.
  if (!localtime_r(&now, &local)) {
    hours = minutes = 0;
    return;
  }
  hours = local.tm_hour;
  minutes = local.tm_min;
}

bool isHard(ProfileManager* profile) {
  // Without a profile the game counts as not hard.
  return profile && profile->getString(TavWString("profile.difficulty")) == kHardDifficulty;
}

// Drops the fraction, so 127.5 gives 127. Going through int32_t makes a value outside 0 to 255
// wrap (256 gives 0), where a direct conversion from float would be undefined.
uint8_t toByte(float value) { return static_cast<uint8_t>(static_cast<int32_t>(value)); }

int32_t positiveModulo(int64_t value, int64_t divisor) {
  // The remainder takes the sign of the dividend in C++: -5 % 60 is -5, which becomes 55 here. The
  // divisor must be positive.
  const int64_t r = value % divisor;
  return static_cast<int32_t>(r < 0 ? r + divisor : r);
}

}  // namespace

// Shared settings and seams

void GameState::setOverlayFade(float target, float speed) {
  // Only records the request; updateOverlays does the moving. The speed is a magnitude, as the
  // direction follows from the target, and a speed of 0 holds the opacity where it is.
  g_fade.target = target;
  g_fade.speed = speed;
}
float GameState::getOverlayOpacity() { return g_fade.opacity; }
float GameState::getOverlayTarget() { return g_fade.target; }
void GameState::resetOverlayFade() { g_fade = OverlayFade(); }
void GameState::setWallClock(WallClock clock) { g_wallClock = clock; }
void GameState::setFurnitureRandom(UnitRandom random) { g_random = random; }
void GameState::setGlowFlicker(float flicker, float scale) {
  g_cursor.flicker = flicker;
  g_cursor.scale = scale;
}
void GameState::setChapterQuery(ChapterQuery query) { g_chapterQuery = query; }
bool GameState::areTooltipsEnabled() { return g_tooltip.enabled; }

// Cursor

void GameState::updateCursor() {
  UILayer* main = gameui::layerOf(m_pMainLayer);
  if (!main) return;
  UILayer* game = gameui::layerOf(m_pGameLayer);
  UIActor* cursor = main->findActor(TavWString("Cursor"));
  UIActor* effect = main->findActor(TavWString("CursorEffect"));
  UIActor* glow = main->findActor(TavWString("CursorGlow"));
  if (glow && game) {
    // Drawn below the main layer's content from now on.
    const TavWString id = glow->getId();
    main->removeActor(glow);
    if (game->addActor(glow, id)) {
      // It follows the stylus: were it hit-tested, it would take every press meant for the
      // actor beneath it (screens enable their whole game layer when they show it).
      glow->setEnabled(false);
      glow->setPickMode(UIActor::kPickEffect);
    } else {
      // removeActor gave the actor up without deleting it, so after a failed add nothing else owns
      // it. The cleared pointer makes the lookup below try the game layer.
      delete glow;
      glow = nullptr;
    }
  }
  // The usual path after the first update, when the glow already lives in the game layer.
  if (!glow && game) glow = game->findActor(TavWString("CursorGlow"));

  TavVector2D p(0.0f, 0.0f);
  if (GameManager* manager = GameManager::peekInstance()) {
    const StylusEvent& last = manager->getLastStylusEvent();
    p.set(last.getX(), last.getY());
  }
  const float width = static_cast<float>(game ? game->getWidth() : GraphicsManager::getVirtualWidth());
  const float height = static_cast<float>(game ? game->getHeight() : GraphicsManager::getVirtualHeight());
  // Only the right and bottom edges are limited: in a layer 1024 wide, x stops at 1009.
  if (p.x > width - kCursorMarginX) p.x = width - kCursorMarginX;
  if (p.y > height - kCursorMarginY) p.y = height - kCursorMarginY;

  const bool system = m_pProfile && m_pProfile->getCursor() > 0.5f;
  // The window is told only on the first update and when the option changes.
  if (system != g_cursor.systemCursor || !g_cursor.systemCursorSet) {
    g_cursor.systemCursor = system;
    g_cursor.systemCursorSet = true;
    setWindowCursor(system ? "CURSOR" : "BLANK");
  }
  if (cursor) {
    cursor->setVisible(!system && m_bCursorShown);
    // Any animation or tint the cursor was given is undone on each update.
    cursor->setAnim(nullptr);
    cursor->setColor(TavColour(255, 255, 255, 255));
    cursor->setUIPosition(p);
  }
  if (glow) {
    glow->show();
    const float level = m_fTorchLevel;
    // Three parts old value and one part new random number, which turns jumps into a soft flicker:
    // 0.5 followed by a random 1 gives 0.625.
    g_cursor.flicker = (g_cursor.flicker * 3.0f + unitRandom()) / 4.0f;
    const float f = g_cursor.flicker;
    // The colour runs from (228, 207, 109) at flicker 0 to (192, 146, 96) at 1, and a torch level
    // of 4 gives it in full. Flicker 0.5 at level 2 gives a red of 210 * 2 / 4 = 105. A level of
    // 4.5 could take red to 256, which toByte wraps to 0.
    const float red = std::trunc(228.0f - 36.0f * f) * level / 4.0f;
    const float green = std::trunc(207.0f - 61.0f * f) * level / 4.0f;
    const float blue = std::trunc(109.0f - 13.0f * f) * level / 4.0f;
    glow->setColor(TavColour(toByte(red), toByte(green), toByte(blue), 255));
    const float s = 1.0f + 0.05f * unitRandom();
    g_cursor.scale = (g_cursor.scale * 3.0f + s) / 4.0f;
    // The width takes the smoothed scale and the height the raw one, so the glow changes shape
    // slightly as well as size.
    glow->setScale(TavVector2D(g_cursor.scale, s));
    glow->setUIPosition(p);
  }
  if (effect) {
    effect->setVisible(m_pProfile && m_pProfile->getRenderQuality() > 0.5f && m_bCursorShown);
    effect->setUIPosition(p + kCursorEffectOffset);
  }
}

void GameState::hideCursor() {
  UILayer* main = gameui::layerOf(m_pMainLayer);
  UILayer* game = gameui::layerOf(m_pGameLayer);
  // Both layers are searched because the glow is in the main layer until updateCursor has moved
  // it. m_bCursorShown is not changed, so a later updateCursor can show the actors again.
  for (UILayer* layer : {main, game}) {
    if (!layer) continue;
    for (const char* id : {"Cursor", "CursorEffect", "CursorGlow"}) {
      if (UIActor* actor = layer->findActor(TavWString(id))) actor->hide();
    }
  }
  // Its tooltip too; the screen above shows its own (the shared state no longer matches, so
  // this screen's tooltip shows again on its next move).
  if (UIActor* tooltip = main ? main->findActor(TavWString("tooltip")) : nullptr) tooltip->hide();
}

// Overlays

void GameState::updateOverlays(float seconds) {
  UILayer* dust = gameui::layerOf(getDustOverlay());
  UILayer* glow = gameui::layerOf(getGlowOverlay());
  if (!dust && !glow) return;
  ProfileManager* profile = ProfileManager::peekInstance();
  const float quality = profile ? profile->getRenderQuality() : 1.0f;
  // At rest with enough quality there is nothing to do. The exact comparison works because the
  // steps below end by assigning the target itself.
  if (g_fade.opacity == g_fade.target && quality >= kOverlayQuality) return;
  if (quality < kOverlayQuality) {
    // The target is kept while quality is low. The speed must not stay 0, or the opacity could not
    // climb back once quality rises: the branch for speed 0 would give up the target instead.
    if (g_fade.speed == 0.0f) g_fade.speed = kLowQualityFade;
    g_fade.opacity -= kLowQualityFade * seconds;
    if (g_fade.opacity < 0.0f) g_fade.opacity = 0.0f;
  } else if (g_fade.speed == 0.0f) {
    // Taking the present opacity as the target stops the fade and lets the next update return
    // early.
    g_fade.target = g_fade.opacity;
  } else {
    // The last step is cut short at the target: from 0.9 toward 1 at speed 2, an update of 0.1 s
    // would add 0.2 but ends at 1.
    const float step = g_fade.speed * seconds;
    if (g_fade.opacity < g_fade.target) {
      g_fade.opacity = g_fade.opacity + step < g_fade.target ? g_fade.opacity + step : g_fade.target;
    } else {
      g_fade.opacity = g_fade.opacity - step > g_fade.target ? g_fade.opacity - step : g_fade.target;
    }
  }
  const uint8_t alpha = toByte(g_fade.opacity * 255.0f);
  for (UILayer* layer : {dust, glow}) {
    if (!layer) continue;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setAlpha(alpha);
    // A fully faded overlay is also made inactive. The screen can keep the glow hidden through
    // isGlowHidden while the dust still shows.
    const bool shown = g_fade.opacity > 0.0f && !(layer == glow && isGlowHidden());
    layer->setVisible(shown);
    layer->setActive(shown);
  }
}

// Pause ribbon

void GameState::updatePauseRibbon(float seconds) {
  if (!m_pPauseButton) return;
  int32_t target = kRibbonTucked;
  // A negative x means that there is no stylus position, so nothing is hovered.
  m_bPauseHovered = m_stylusPos.x >= 0.0f && m_pPauseButton->isPointInside(m_stylusPos);
  if (m_bPauseHovered) target = kRibbonShown;
  // With a limit of 30 s and 25 s left, 5 s have passed and the ribbon is down. While the limit
  // equals the time left this is 0, and only hovering lowers the ribbon.
  const double elapsed = m_fTimeLimit - m_fTimeLeft;
  if (elapsed > kRibbonHintStart && elapsed < kRibbonHintEnd) target = kRibbonShown;
  TavVector2D position = m_pPauseButton->getUIPosition();
  // Eases out, as each step is a share of the distance left: from -100 toward -5, an update of
  // 0.05 s moves 95 * 0.05 * 4 = 19. An update longer than 0.25 s would pass the target.
  const float step = (static_cast<float>(target) - position.y) * seconds * kRibbonSpeed;
  position.y += step;
  m_pPauseButton->setUIPosition(position);
  if (m_pPauseText) {
    const TavVector2D text = m_pPauseText->getUIPosition();
    // The text keeps its own x and stays at the vertical distance from the button that
    // initHUDActors measured.
    m_pPauseText->setUIPosition(TavVector2D(text.x, position.y + static_cast<float>(m_iPauseTextOffset)));
  }
  if (target != m_iRibbonTarget) {
    // Both sounds are stopped first, so that quick changes of direction do not pile them up.
    stopSoundEffect(TavWString(kRibbonDown), 0);
    stopSoundEffect(TavWString(kRibbonUp), 0);
    playSoundEffect(TavWString(target == kRibbonShown ? kRibbonDown : kRibbonUp), 0, 0);
    g_bRibbonSound = true;
  } else if (g_bRibbonSound && std::fabs(step) <= 0.001f) {
    stopSoundEffect(TavWString(kRibbonDown), 0);
    stopSoundEffect(TavWString(kRibbonUp), 0);
    g_bRibbonSound = false;
  }
  m_iRibbonTarget = target;
}

void GameState::initHUDActors() {
  UILayer* hud = gameui::layerOf(m_pHudLayer);
  // These pointers are kept between updates, so this must run again whenever the HUD layer's
  // actors are built anew. A missing layer or actor leaves null.
  m_pTimeText = hud ? hud->findActor(TavWString("timeRemaining")) : nullptr;
  m_pPauseButton = hud ? hud->findActor(TavWString("pauseButton")) : nullptr;
  m_pPauseText = hud ? hud->findActor(TavWString("pauseText")) : nullptr;
  if (m_pPauseText && m_pPauseButton) {
    m_iPauseTextOffset = static_cast<int32_t>(m_pPauseText->getUIPosition().y - m_pPauseButton->getUIPosition().y);
  }
  // Neither of the two ribbon heights, so the first updatePauseRibbon counts as a change of
  // target.
  m_iRibbonTarget = 0;
  m_bPauseHovered = false;
}

// Clock and time text

void GameState::updateClockArrows() {
  UILayer* hud = gameui::layerOf(m_pHudLayer);
  if (!hud) return;
  UIActorButton* longHand = dynamic_cast<UIActorButton*>(hud->findActor(TavWString("arrow")));
  UIActorButton* shortHand = dynamic_cast<UIActorButton*>(hud->findActor(TavWString("arrowshort")));
  int32_t longFrame;
  int32_t shortFrame;
  if (isHard(m_pProfile)) {
    // The dial stands for one hour, whatever the screen's limit, with 60 marks of 30 frames each.
    // The long hand shows the seconds and the short hand the minutes: 3510 s left is 90 s elapsed,
    // giving frame 900 (second 30) and frame 30 (minute 1). More than 3600 s left makes elapsed
    // negative, hence positiveModulo.
    const double elapsed = 3600.0 - m_fTimeLeft;
    const int64_t whole = static_cast<int64_t>(elapsed);
    longFrame = positiveModulo(whole, 60) * 30;
    shortFrame = positiveModulo(static_cast<int64_t>(elapsed / 60.0), 60) * 30;
  } else {
    int32_t hours = 0;
    int32_t minutes = 0;
    (g_wallClock ? g_wallClock : systemWallClock)(hours, minutes);
    longFrame = minutes * 30;
    // Turns the time into marks on a 12-hour dial, rounded up: 3:30 is 210 of 720 minutes, or 17.5
    // marks, so mark 18 and frame 540.
    const double dial = ((hours % 12) * 60 + minutes) / 720.0 * 60.0;
    shortFrame = static_cast<int32_t>(std::ceil(dial)) * 30;
  }
  for (auto [hand, frame] : {std::pair<UIActorButton*, int32_t>{longHand, longFrame}, {shortHand, shortFrame}}) {
    if (!hand) continue;
    hand->setSpriteAnimFrame(static_cast<float>(frame));
    // Paused so that the hand holds the frame just set instead of playing on.
    hand->setAnimPaused(true);
  }
}

// Only pauses the hands; their frame and visibility stay as they are.
void GameState::showClockArrows() {
  UILayer* hud = gameui::layerOf(m_pHudLayer);
  if (!hud) return;
  for (const char* id : {"arrow", "arrowshort"}) {
    if (UIActorButton* hand = dynamic_cast<UIActorButton*>(hud->findActor(TavWString(id)))) hand->setAnimPaused(true);
  }
}

void GameState::updateTimeText() {
  UIActorText* text = dynamic_cast<UIActorText*>(m_pTimeText);
  if (!text) return;
  if (!isHard(m_pProfile)) {
    // The time is written out only on hard difficulty; otherwise the text is emptied.
    text->setText(TavWString());
    return;
  }
  // Rounds to the nearest second: 89.6 becomes 90, shown as 1 minute and 30 seconds.
  const int64_t s = static_cast<int64_t>(std::floor(m_fTimeLeft + 0.5));
  TavWString format;
  if (StringManager* strings = StringManager::peekInstance()) strings->getString(TavWString("time_remaining_format"), format);
  text->setText(formatString(TavWString("$") + format, {s / 60, s % 60}));
  // Zero is divisible by every interval, so without this test a fly would start when the time is
  // up.
  if (s <= 0) return;
  // A divisor of 0 or less (from data) means that fly never plays.
  if (m_iShowInterval > 0 && s % m_iShowInterval == 0 && s != m_iLastFlySecond) {
    // Updates come many times a second; remembering the second starts the animation once. It also
    // keeps the red fly below from replacing this one in the same second.
    m_iLastFlySecond = static_cast<int32_t>(s);
    gameui::playAnim(text, m_pUIManager->findAnim(TavWString("textFly")));
  }
  // Red flies begin at m_iRedStart. With a show interval of 60, a red interval of 10 and a red
  // start of 30, the plain fly plays at 60 and the red one at 30, 20 and 10.
  if (m_iRedInterval > 0 && m_iRedStart >= s && s % m_iRedInterval == 0 && s != m_iLastFlySecond) {
    m_iLastFlySecond = static_cast<int32_t>(s);
    gameui::playAnim(text, m_pUIManager->findAnim(TavWString("textFlyRed")));
  }
}

void GameState::playTimeTextFly() {
  if (UILayer* hud = gameui::layerOf(m_pHudLayer)) {
    const UILayer::ActorList& actors = hud->getActorList();
    // Raises every HUD actor to full alpha, not just the time text. m_iLastFlySecond is not
    // touched, so a fly due by interval can still follow.
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setAlpha(255);
  }
  gameui::playAnim(m_pTimeText, m_pUIManager->findAnim(TavWString("textFly")));
}

// Tooltips

namespace {

constexpr float kTooltipMargin = 8.0f;  // pixels kept between a tooltip and the screen's side

}  // namespace

TavVector2D GameState::keepTooltipOnScreen(UIActorText* tooltip, TavVector2D at) {
  // A long text (a translation runs longer) at a point near the right side would run off the
  // screen: the text is moved left until it ends inside, never past the left side.
  GxActor2DText* text = tooltip ? tooltip->getTextActor() : nullptr;
  if (!text) return at;
  const float width = text->getTextWidth();
  // The anchor decides which part of the text stands at at.x; from it comes the real left edge. On
  // a screen 1024 wide, a centred text of width 200 at x 950 spans 850 to 1050, so it moves by
  // 1016 - 1050 = -34 to x 916.
  const uint8_t anchor = text->getTextFlags() & GxActor2DText::kAnchorHorizontalMask;
  float left = at.x;
  if (anchor == GxActor2DText::kAnchorCentre) left -= width * 0.5f;
  if (anchor == GxActor2DText::kAnchorRight) left -= width;
  const float screenWidth = static_cast<float>(GraphicsManager::getVirtualWidth());
  float shift = 0.0f;
  if (left + width > screenWidth - kTooltipMargin) shift = screenWidth - kTooltipMargin - (left + width);
  // Tested last so that the left side wins: a text wider than the screen keeps its beginning
  // visible.
  if (left + shift < kTooltipMargin) shift = kTooltipMargin - left;
  return TavVector2D(at.x + shift, at.y);
}

void GameState::showTooltipAtStylus() {
  g_tooltip.enabled = true;
  // A negative coordinate means no stylus position yet; the manager's last event then supplies
  // one, which is also stored for later use.
  if (m_stylusPos.x < 0.0f || m_stylusPos.y < 0.0f) {
    if (GameManager* manager = GameManager::peekInstance()) {
      const StylusEvent& last = manager->getLastStylusEvent();
      m_stylusPos.set(last.getX(), last.getY());
    }
  }
  updateTooltip(m_stylusPos.x, m_stylusPos.y);
}

void GameState::hideTooltip() {
  UILayer* main = gameui::layerOf(m_pMainLayer);
  UIActor* tooltip = main ? main->findActor(TavWString("tooltip")) : nullptr;
  if (!tooltip) return;
  // Cleared so that the next updateTooltip shows the tooltip again even over the same actor. On a
  // screen without a tooltip actor the shared state is not changed.
  g_tooltip.shown = false;
  tooltip->hide();
  g_tooltip.enabled = false;
}

void GameState::updateTooltip(float x, float y) {
  UILayer* main = gameui::layerOf(m_pMainLayer);
  // While effects run, the tooltip stays as it is, whether shown or hidden.
  if (!main || hasRunningEffects()) return;
  // The topmost actor under the point that carries a tooltip for its state.
  const UIActor* found = nullptr;
  TavWString text;
  const TavMap<UILayerPtr, TavWString>& table = m_pUIManager->getLayers();
  TavArray<UILayer*> layers;
  for (auto* l = table.begin(); l != table.end(); l = table.next(l)) {
    if (l->value.m_pLayer && l->value.m_pLayer->isActive()) layers.add(l->value.m_pLayer);
  }
  const TavVector2D point(x, y);
  // Layers and their actors are walked from last to first, because the last is the topmost. An
  // empty list ends at once, as the index is tested before it is lowered.
  for (uint32_t i = layers.size(); i-- > 0 && !found;) {
    const UILayer::ActorList& actors = layers[i]->getActorList();
    for (auto* n = actors.last(); n != actors.end(); n = n->prev) {
      UIActor* actor = n->value;
      if (!actor->isPointInside(point)) continue;
      UIAttribute* attribute = actor->getAttribute(actor->isEnabled() ? "tooltip" : "disabled-tooltip");
      // An actor without a tooltip for its present state does not block the search; those beneath
      // it are still tried.
      if (!attribute) continue;
      found = actor;
      text = attribute->m_value;
      break;
    }
  }
  UIActorText* tooltip = dynamic_cast<UIActorText*>(main->findActor(TavWString("tooltip")));
  if (!tooltip) return;
  // Saved before the next line can clear the flag: leaving an actor changes the found actor to
  // null, and without this copy the fade-out below would not run.
  const bool wasShown = g_tooltip.shown;
  // A new actor or a new text must be shown afresh; with both unchanged, the tooltip stays and its
  // fade is not restarted.
  if (found != g_tooltip.actor || text != g_tooltip.text) g_tooltip.shown = false;
  g_tooltip.actor = found;
  g_tooltip.text = text;
  if (found && !g_tooltip.shown) {
    g_tooltip.shown = true;
    TavWString shownText = text;
    // A text such as "${name}" names a value of the manager: positions 2 up to but not including 6
    // give the key "name". At least 3 characters are needed so that the end is not before the
    // start.
    if (text.startsWith(TavWString("${")) && text.length() >= 3) {
      const TavWString key = text.substring(2, static_cast<int32_t>(text.length()) - 1);
      GameManager* manager = GameManager::peekInstance();
      shownText = TavWString("$") + (manager ? manager->getValue(key) : TavWString());
    }
    tooltip->show();
    tooltip->setText(shownText);
    // Placed after the text is set, since the position depends on the width of the new text. A
    // negative m_tooltipPos.x means that the tooltip appears at the stylus; otherwise the screen
    // has fixed its place.
    tooltip->setUIPosition(keepTooltipOnScreen(tooltip, m_tooltipPos.x < 0.0f ? point : m_tooltipPos));
    if (const GxAnim* anim = m_pUIManager->findAnim(TavWString("fadeInTooltip"))) {
      gameui::playAnim(tooltip, anim);
    } else {
      tooltip->setAlpha(255);
    }
  } else if (!found && wasShown) {
    g_tooltip.shown = false;
    if (const GxAnim* anim = m_pUIManager->findAnim(TavWString("fadeOutTooltip"))) {
      gameui::playAnim(tooltip, anim);
    } else {
      tooltip->hide();
    }
  }
}

// Popup layers

void GameState::showProgressScreen(const TavWString& layerId) {
  UILayerPtr* entry = m_pUIManager->findLayerPtr(layerId);
  // An unknown layer or a failed load leaves the present popup and the tooltip alone.
  if (!entry || !m_pUIManager->loadLayer(entry)) return;
  UILayer* popup = entry->m_pLayer;
  // Hiding clears the shown state, so the call after it looks again at what lies under the stylus
  // and leaves tooltips enabled.
  hideTooltip();
  showTooltipAtStylus();
  GraphicsManager* g = GraphicsManager::peekInstance();
  if (UILayer* previous = gameui::layerOf(m_pPopupLayer)) {
    // The old popup leaves before m_pPopupLayer is overwritten. Showing the same popup again also
    // works: it is removed here and added again below.
    previous->setActive(false);
    if (g && gameui::isActiveLayer(g, previous)) g->removeLayer(previous);
  }
  m_pPopupLayer = entry;
  if (g && !gameui::isActiveLayer(g, popup)) g->addLayer(popup);
  // The main layer goes back above the new popup, so that the cursor and tooltip are not covered;
  // the overlays are placed after that.
  if (UILayer* main = gameui::layerOf(m_pMainLayer); main && g) g->moveLayerToTop(main);
  placeOverlayLayers();
  popup->setVisible(true);
  popup->setActive(true);
  if (m_iClassID == hashString("SceneMenu") && layerId == "ProgressScreenLayer") {
    TavWString chapter;
    TavWString title;
    if (g_chapterQuery) g_chapterQuery(chapter, title);
    const bool finishedChapter = chapter == "finished";
    const UILayer::ActorList& actors = popup->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* actor = n->value;
      UIAttribute* scene = actor->getAttribute("finishScene");
      if (!scene) continue;
      const TavWString& id = actor->getId();
      const bool lateScene = id == "show7" || id == "show13" || id == "show4" || id == "show3" || id == "show10";
      // A "finishScene" of "intro" reads the bool "intro.finished"; without a profile the actor is
      // hidden. Once the chapter query reports "finished", the five ids listed above stay hidden
      // even when their scenes are finished.
      const bool finished = m_pProfile && m_pProfile->getBool(scene->m_value + ".finished");
      actor->setVisible(finished && (!finishedChapter || !lateScene));
    }
  }
  // Runs after the visibility above is settled, because animateLayer skips invisible actors.
  animateLayer(entry, TavWString("fadeIn"));
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) {
    // The layers beneath stay visible but are not active while the popup is up; hidePopupLayer
    // makes them active again.
    game->setActive(false);
    game->setVisible(true);
  }
  if (UILayer* second = gameui::layerOf(m_pSecondLayer)) {
    second->setActive(false);
    second->setVisible(true);
  }
}

void GameState::hidePopupLayer() {
  if (UILayer* popup = gameui::layerOf(m_pPopupLayer)) {
    popup->setActive(false);
    GraphicsManager* g = GraphicsManager::peekInstance();
    if (g && gameui::isActiveLayer(g, popup)) g->removeLayer(popup);
  }
  // Without a popup this still runs, so a call only makes the game and second layers active again.
  // The popup is taken out of the graphics but not deleted here.
  m_pPopupLayer = nullptr;
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) game->setActive(true);
  if (UILayer* second = gameui::layerOf(m_pSecondLayer)) second->setActive(true);
}

// Layer actor operations

void GameState::animateLayer(UILayerPtr* entry, const TavWString& animName) {
  UILayer* layer = gameui::layerOf(entry);
  const GxAnim* anim = m_pUIManager->findAnim(animName);
  if (!layer || !anim) return;
  const bool fadeOut = animName == "fadeOut";
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    if (actor->getAttribute("donotanimate") || !actor->isVisible()) continue;
    if (fadeOut && actor->getColor().a < kFadeOutMinAlpha) continue;
    // Nothing here enables the actors again after the animation; enableActors does so, except for
    // those marked "donotenable".
    actor->setEnabled(false);
    actor->setAnim(anim);
  }
}

void GameState::playOutAnims() {
  for (UILayerPtr* entry : {m_pGameLayer, m_pHudLayer}) {
    UILayer* layer = gameui::layerOf(entry);
    if (!layer) continue;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* actor = n->value;
      UIAttribute* outAnim = actor->getAttribute("outAnim");
      // Each actor names its own leaving animation; hidden actors and those without a name are
      // passed over.
      if (!actor->isVisible() || !outAnim || outAnim->m_value.isEmptyString()) continue;
      gameui::playAnim(actor, m_pUIManager->findAnim(outAnim->m_value));
    }
  }
}

void GameState::enableActors(UILayerPtr* entry) {
  UILayer* layer = gameui::layerOf(entry);
  if (!layer) return;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    if (!n->value->getAttribute("donotenable")) n->value->setEnabled(true);
  }
}

void GameState::enableMenuButtons() {
  UILayer* layer = gameui::layerOf(m_pGameLayer);
  if (!layer) return;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    // The rule of enableActors for the game layer, except that "menuBtn_survey" also keeps its
    // present state.
    if (!actor->getAttribute("donotenable") && actor->getId() != "menuBtn_survey") actor->setEnabled(true);
  }
}

void GameState::setLoadingChapterText() {
  UILayer* loading = gameui::layerOf(m_pLoadingLayer);
  UIActorText* desc = loading ? dynamic_cast<UIActorText*>(loading->findActor(TavWString("loadingChapterGroupDesc"))) : nullptr;
  if (!desc || !g_chapterQuery) return;
  TavWString chapter;
  TavWString title;
  // The text from the UI stays unless the query succeeds.
  if (g_chapterQuery(chapter, title)) desc->setText(title);
}

// The page curl

void GameState::createPageCurl() {
  UILayer* game = m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr;
  GxLayer2D* layer = game ? game->getLayer2D() : nullptr;
  if (!layer) return;
  // Made and positioned once, then kept for later calls.
  if (!m_pPageCurl) {
    m_pPageCurl = new PageMeshCurl(true);
    m_pPageCurl->setPosition(TavVector2D(PageEffect::kSpineX, PageEffect::kSpineY));
  }
  // Calling again with the same layer changes nothing. When the game layer has a different 2D
  // layer, the curl leaves the old one before joining the new, so that it is not listed in both.
  if (m_pPageCurl->getLayer() != layer) {
    m_pPageCurl->removeFromLayer();
    layer->addActor(m_pPageCurl);
  }
}
