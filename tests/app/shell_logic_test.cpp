// The shell's arithmetic and translations, without a window.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/MainLoop.h"
#include "app/SDLApp.h"
#include "engine/kernel/input/InputEvents.h"
#include "tests/app/ShellTestHelpers.h"

TEST(FrameClock, ClampsToOneToHundredMilliseconds) {
  struct Case {
    uint32_t elapsed, last, want;
  } cases[] = {
      {16, 0, 16},       {3016, 16, 100},  // a 3-second stall advances 100 ms
      {500, 500, 1},                       // two frames in the same millisecond: 1 ms each
      {101, 0, 100},     {100, 0, 100},  {1, 0, 1},
      {5, 0xFFFFFFFEu, 7},                 // across the 32-bit wrap of the tick count
  };
  for (const Case& c : cases) EXPECT_EQ(SDLApp::clampFrameTime(c.elapsed, c.last), c.want) << c.elapsed << " " << c.last;
}

TEST(Gamma, ScalesTheSavedRampByTwoToTheMinusX) {
  GammaRamp saved, out;
  for (int i = 0; i < 256; ++i) saved.red[i] = saved.green[i] = saved.blue[i] = static_cast<uint16_t>(i * 257);
  // x = 1: square root (brighter); x = -1: square (darker).
  SDLApp::scaleGammaRamp(saved, 1.0f, out);
  for (int i = 0; i < 256; i += 15) {
    double v = i * 257 / 65535.0;
    EXPECT_NEAR(out.red[i], 65535.0 * std::sqrt(v), 1.0) << i;
    EXPECT_LE(out.green[i], 65535.0 * std::sqrt(v) + 0.01);  // truncated, not rounded
  }
  SDLApp::scaleGammaRamp(saved, -1.0f, out);
  for (int i = 0; i < 256; i += 15) EXPECT_NEAR(out.blue[i], 65535.0 * std::pow(i * 257 / 65535.0, 2.0), 1.0) << i;
  // x = 0 keeps the ramp, except that the float round trip may lower an entry by one.
  SDLApp::scaleGammaRamp(saved, 0.0f, out);
  for (int i = 0; i < 256; ++i) {
    EXPECT_LE(out.red[i], saved.red[i]);
    EXPECT_GE(out.red[i] + 1, saved.red[i]);
  }
  EXPECT_EQ(out.red[255], 65535);
  // A gamma that is no number leaves the saved values.
  SDLApp::scaleGammaRamp(saved, std::nanf(""), out);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(out.green[i], saved.green[i]);
}

TEST(DataPath, ArgumentRules) {
  struct Case {
    const char* arg;
    const char* want;
  } cases[] = {
      {"C:\\Game\\Data\\", "C:\\Game\\Data/"},
      {"/srv/game/data", "/srv/game/data/"},
      {"/srv/game/data///", "/srv/game/data/"},
      {"C:\\Game Data\\\"", "C:\\Game Data/"},  // a quoted argument ending in a backslash
      {"\\/\"", ""},                            // only those characters: empty
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dataPathFromArgument(c.arg), c.want) << c.arg;
  EXPECT_EQ(dataPathFromWorkingFolder("C:\\Game"), "C:/Game/Data/");
  EXPECT_EQ(dataPathFromWorkingFolder("/home/u/game"), "/home/u/game/Data/");
}

TEST(StylusTranslation, ButtonsAndPositionsOnTheLogicalScreen) {
  struct Case {
    Uint8 type, sdlButton;
    Uint16 x, y;
    int surfaceW, surfaceH;
    uint16_t state, button;
    int16_t wantX, wantY;
  } cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 720, 540, 1440, 1080, 0, 1, 512, 384},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 720, 540, 1440, 1080, 1, 1, 512, 384},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 20, 1024, 768, 0, 3, 10, 20},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1023, 767, 1024, 768, 0, 2, 1023, 767},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, 0, 0, 1024, 768, 0, 4, 0, 0},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN, 0, 0, 1024, 768, 1, 5, 0, 0},
      {SDL_MOUSEBUTTONDOWN, 7, 0, 0, 1024, 768, 0, 13, 0, 0},
      // 1280x960: scale 0.8, truncated toward zero
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1279, 959, 1280, 960, 0, 1, 1023, 767},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 3, 1280, 960, 0, 1, 2, 2},
  };
  for (const Case& c : cases) {
    StylusEvent s = makeStylusEvent(mouseButtonEvent(c.type, c.sdlButton, c.x, c.y), c.surfaceW, c.surfaceH);
    EXPECT_EQ(s.getState(), c.state);
    EXPECT_EQ(s.getButton(), c.button);
    EXPECT_EQ(s.getX(), c.wantX);
    EXPECT_EQ(s.getY(), c.wantY);
    EXPECT_EQ(s.getDX(), 0);
  }
}

TEST(StylusTranslation, MotionScalesPositionAndDelta) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 1439;
  e.motion.y = 1079;
  e.motion.xrel = -15;
  e.motion.yrel = 7;
  StylusEvent s = makeStylusEvent(e, 1440, 1080);
  EXPECT_EQ(s.getState(), 2);
  EXPECT_EQ(s.getButton(), 0);
  EXPECT_EQ(s.getX(), 1023);
  EXPECT_EQ(s.getY(), 767);
  EXPECT_EQ(s.getDX(), -10);  // -10.66 truncated toward zero
  EXPECT_EQ(s.getDY(), 4);
}

TEST(KeyTranslation, CodeStateAndCharacter) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.unicode = 27;
  KeyEvent k = makeKeyEvent(e);
  EXPECT_EQ(k.getState(), 0);
  EXPECT_STREQ(getKeyName(k.getCode()), "esc");
  EXPECT_EQ(k.getCharacter(), 27);
  e.type = SDL_KEYUP;
  EXPECT_EQ(makeKeyEvent(e).getState(), 1);
  // A symbol with no engine key: code 0 ("none"), the typed character kept.
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_WORLD_5;
  e.key.keysym.unicode = 0x00E9;
  KeyEvent w = makeKeyEvent(e);
  EXPECT_EQ(w.getCode(), 0);
  EXPECT_EQ(w.getCharacter(), 0x00E9);
}

// With an X display the game window always goes to the x11 driver (SDL left to itself takes a
// text-mode driver when the X server refuses a connection); without one only a driver the
// player named explicitly is tried.
TEST(VideoDriver, AnXDisplayAlwaysGetsTheX11Driver) {
  struct Case {
    const char* display;
    const char* requested;
    const char* want;  // null: nothing can open the window
  } cases[] = {
      {":0", nullptr, "x11"},   {":0", "", "x11"},          {":0", "x11", "x11"},
      {":0", "caca", "x11"},    {":0", "fbcon", "x11"},     {"localhost:10.0", "aalib", "x11"},
      {nullptr, nullptr, nullptr}, {"", "", nullptr},       {nullptr, "x11", nullptr},
      {nullptr, "dummy", "dummy"},
  };
  for (const Case& c : cases) {
    const char* got = SDLApp::chooseVideoDriver(c.display, c.requested);
    SCOPED_TRACE(std::string(c.display ? c.display : "(none)") + " / " + (c.requested ? c.requested : "(unset)"));
    if (!c.want) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.want);
    }
  }
}

TEST(VideoModeTries, AskedModeThenTheOtherThenThePlainWindow) {
  struct Case {
    bool fullScreen;
    uint16_t dw, dh;
    SDLApp::VideoModeTry want[SDLApp::kVideoModeTries];
  } cases[] = {
      {true, 1920, 1080, {{true, false, 1440, 1080}, {false, false, 1024, 768}, {false, true, 1024, 768}}},
      {false, 1920, 1080, {{false, false, 1024, 768}, {true, false, 1440, 1080}, {false, true, 1024, 768}}},
      {true, 1280, 720, {{true, false, 960, 720}, {false, false, 1024, 768}, {false, true, 1024, 768}}},
      {false, 1280, 1024, {{false, false, 1024, 768}, {true, false, 1280, 960}, {false, true, 1024, 768}}},
  };
  for (const Case& c : cases) {
    SDLApp::VideoModeTry got[SDLApp::kVideoModeTries];
    SDLApp::videoModeTries(c.fullScreen, c.dw, c.dh, got);
    for (int i = 0; i < SDLApp::kVideoModeTries; ++i) {
      SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh) + (c.fullScreen ? " full" : " window") + " try " +
                   std::to_string(i));
      EXPECT_EQ(got[i].fullScreen, c.want[i].fullScreen);
      EXPECT_EQ(got[i].plain, c.want[i].plain);
      EXPECT_EQ(got[i].width, c.want[i].width);
      EXPECT_EQ(got[i].height, c.want[i].height);
    }
  }
}
