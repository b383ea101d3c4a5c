#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/core/containers/List.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/object/Globals.h"

namespace {

using NameList = TavList<const char*>;
TAV_GLOBAL(NameList, testNameList)
TAV_GLOBAL(NameList, lateNameList)  // first used inside the exit test only

// What a constructor running before main saw of the globals.
struct EarlyView {
  TavColour white, clear;
  float big;
  bool registryReady;
  uint32_t listCount;
  uint32_t gameDraw;
};
EarlyView g_early;

struct EarlyUser {
  EarlyUser() {
    g_early.white = colourWhite;
    g_early.clear = colourClear;
    g_early.big = floatMax;
    g_early.registryReady = FactoryManager::getInstance() != nullptr;
    testNameList().pushBack("early");
    g_early.listCount = testNameList().count();
    TavRandom copy = gameRandom;  // look without disturbing the shared sequence
    g_early.gameDraw = copy.nextInt();
  }
} g_earlyUser;

void useAfterMain() {
  // Runs after main returned and static destructors have begun.
  lateNameList().pushBack("late");
  testNameList().pushBack("late");
  FactoryManager::getInstance()->create(1);
  if (lateNameList().count() != 2) std::abort();
}

}  // namespace

TEST(StaticInit, GlobalsHoldTheirValuesBeforeMain) {
  EXPECT_EQ(g_early.white.r, 255);
  EXPECT_EQ(g_early.white.a, 255);
  EXPECT_EQ(g_early.clear.a, 0);
  uint32_t bits;
  std::memcpy(&bits, &g_early.big, 4);
  EXPECT_EQ(bits, 0x7F7FFFFFu);
  EXPECT_TRUE(g_early.registryReady);
  EXPECT_GE(g_early.listCount, 1u);
  std::mt19937 reference(14);
  EXPECT_EQ(g_early.gameDraw, reference());  // the game generator is seeded with 14 before main
}

TEST(StaticInit, ColourConstants) {
  struct Case {
    TavColour c;
    int r, g, b, a;
  } cases[] = {
      {colourBlack, 0, 0, 0, 255},     {colourWhite, 255, 255, 255, 255}, {colourClear, 0, 0, 0, 0},
      {colourGrey, 128, 128, 128, 255}, {colourGray, 128, 128, 128, 255}, {colourBlue, 0, 0, 255, 255},
      {colourCyan, 0, 255, 255, 255},  {colourGreen, 0, 255, 0, 255},    {colourMagenta, 255, 0, 255, 255},
      {colourRed, 255, 0, 0, 255},     {colourYellow, 255, 255, 0, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.c.r, c.r);
    EXPECT_EQ(c.c.g, c.g);
    EXPECT_EQ(c.c.b, c.b);
    EXPECT_EQ(c.c.a, c.a);
  }
}

// A global first used after an exit handler was registered must still be valid when that
// handler runs (after main, during static destruction); under AddressSanitizer any use of a
// destroyed global ends the child with an error instead of exit code 0.
TEST(StaticInitDeathTest, GlobalsStayValidUntilTheProcessEnds) {
  EXPECT_EXIT(
      {
        std::atexit(useAfterMain);
        lateNameList().pushBack("in main");  // built after the handler was registered
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
