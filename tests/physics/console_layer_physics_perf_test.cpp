// The physics console page: its rows edit the world in place within their limits, and it shows
// the world's four counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/debug/ConsoleManager.h"
#include "engine/physics/ConsoleLayerPhysicsPerf.h"
#include "tests/physics/PhysicsSceneSupport.h"

using namespace physics_test;

namespace {

// Narrows each wide character to a single byte, so comparisons with narrow literals hold only for
// text within ASCII.
std::string utf8(const TavWString& s) {
  std::string out;
  for (uint32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));  // ASCII here
  return out;
}

// The page with its text output captured.
class RecordingPage : public ConsoleLayerPhysicsPerf {
public:
  using ConsoleLayerPhysicsPerf::ConsoleLayerPhysicsPerf;
  // Every drawn text in draw order, with positions dropped, so a test can find the counters by
  // counting back from the end.
  std::vector<std::string> lines;

protected:
  // Both overloads append to the same list; overriding just one would lose part of the output and
  // shift the indices counted from the end.
  void drawText(int32_t, int32_t, const TavWString& text) override { lines.push_back(utf8(text)); }
  void drawText(int32_t, int32_t, const char* text) override { lines.push_back(text); }
};

// Compares the row itself, which is also its label string, on page 0. The match must be exact, and
// null means no row has that label.
Tweakable* row(ConsoleLayerBase* page, const char* label) {
  for (uint32_t i = 0; i < page->getRowCount(); ++i) {
    Tweakable* t = page->getTweakable(0, i);
    if (utf8(*t) == label) return t;
  }
  return nullptr;
}

}  // namespace

TEST(ConsoleLayerPhysicsPerf, TheWorldMakesItsPage) {
  WorldHolder world;
  ConsoleLayerPhysicsPerf* page = world->getPerfPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getWorld(), world.get());
  EXPECT_EQ(utf8(page->getTitle()), "Physics Performance");
  EXPECT_EQ(page->getPageCount(), 1u);
  ASSERT_EQ(page->getRowCount(), 5u);
  const char* labels[] = {"Upd. Rate", "Step Size", "Iterations", "Lin. Damp", "Ang. Damp"};
  const void* fields[] = {world->getTimeScaleAddress(), world->getStepSizeAddress(), world->getIterationsAddress(),
                          world->getLinearDampingAddress(), world->getAngularDampingAddress()};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(utf8(*page->getTweakable(0, i)), labels[i]);
    // Comparing addresses rather than values proves that a row edits the world's own field and not
    // a copy.
    EXPECT_EQ(page->getTweakable(0, i)->value, fields[i]);
  }
  // Taken while the first world's layer is already registered, so the second world must add
  // exactly one and remove it when its scope ends.
  const uint32_t before = ConsoleManager::getInstance()->getLayerCount();
  {
    WorldHolder second;
    EXPECT_EQ(ConsoleManager::getInstance()->getLayerCount(), before + 1);
  }
  EXPECT_EQ(ConsoleManager::getInstance()->getLayerCount(), before);  // gone with its world
}

TEST(ConsoleLayerPhysicsPerf, ValuesStayWithinTheirLimits) {
  WorldHolder world;
  ConsoleLayerPhysicsPerf* page = world->getPerfPage();
  Tweakable* step = row(page, "Step Size");
  // One press spans the whole range from 0.008 to 0.016, so the second press in each direction is
  // the one that tests the limit.
  page->decrementValue(step);
  EXPECT_FLOAT_EQ(world->getStepSize(), 0.008f);
  page->decrementValue(step);
  EXPECT_FLOAT_EQ(world->getStepSize(), 0.008f);
  page->incrementValue(step);
  EXPECT_FLOAT_EQ(world->getStepSize(), 0.016f);
  page->incrementValue(step);
  EXPECT_FLOAT_EQ(world->getStepSize(), 0.016f);

  Tweakable* iterations = row(page, "Iterations");
  // Eight presses in steps of 5 run from 15 up to the limit of 50; the press after the loop must
  // change nothing.
  for (uint32_t expected = 15; expected <= 50; expected += 5) {
    page->incrementValue(iterations);
    EXPECT_EQ(world->getIterations(), expected);
  }
  page->incrementValue(iterations);
  EXPECT_EQ(world->getIterations(), 50u);
  // Nine presses take 50 down to 5, and the other eleven must leave it there.
  for (int i = 0; i < 20; ++i) page->decrementValue(iterations);
  EXPECT_EQ(world->getIterations(), 5u);

  Tweakable* rate = row(page, "Upd. Rate");
  // Far more presses than the range needs, so only the end values 5 and 0 matter, not the step.
  for (int i = 0; i < 100; ++i) page->incrementValue(rate);
  EXPECT_FLOAT_EQ(world->getTimeScale(), 5.0f);
  for (int i = 0; i < 100; ++i) page->decrementValue(rate);
  EXPECT_FLOAT_EQ(world->getTimeScale(), 0.0f);

  Tweakable* linear = row(page, "Lin. Damp");
  page->incrementValue(linear);
  EXPECT_NEAR(world->getLinearDamping(), 0.996f, 1e-6f);
  for (int i = 0; i < 10; ++i) page->incrementValue(linear);
  EXPECT_FLOAT_EQ(world->getLinearDamping(), 1.0f);
  Tweakable* angular = row(page, "Ang. Damp");
  page->decrementValue(angular);
  EXPECT_NEAR(world->getAngularDamping(), 0.994f, 1e-6f);
}

TEST(ConsoleLayerPhysicsPerf, ShowsTheWorldsCounters) {
  Scene scene;
  scene.addFloor();
  // The two low spheres have their centres 4 apart with radii of 0.5, so they touch the floor but
  // not each other. The third hangs at height 10 and adds an actor without a collision: four
  // actors counting the floor, two collisions.
  scene.add(makeSphere(0.5f), TavVector3D(-2, 0.45f, 0));
  scene.add(makeSphere(0.5f), TavVector3D(2, 0.45f, 0));
  scene.add(makeSphere(0.5f), TavVector3D(0, 10, 0));
  scene.steps(2);
  RecordingPage page(scene.worldPointer());
  page.setActive(true);
  // A leftover text, so that the empty status below can only come from onActivated.
  page.getStatus() = TavWString("old");
  page.onActivated();
  EXPECT_EQ(utf8(page.getStatus()), "");
  // The returned y is where the next output may go: 13 rows of height 10 from y 0 give 130. The
  // counters add 3, not 4, because the last one starts three rows below the first.
  const int32_t next = page.draw(0, 0, 10);
  // Stops here if too few lines were drawn, since n - 4 would wrap around as an unsigned index.
  ASSERT_GE(page.lines.size(), 4u);
  const size_t n = page.lines.size();
  EXPECT_EQ(page.lines[n - 4], "Number of actors: 4");
  EXPECT_EQ(page.lines[n - 3], "Number of collisions: 2");
  EXPECT_EQ(page.lines[n - 2], "Number of arbiters: 2");
  // The number of contacts per touching pair is not fixed here, so the text is compared with the
  // world's own count, which must be at least one for each of the two pairs.
  EXPECT_EQ(page.lines[n - 1], "Number of constraints: " + std::to_string(scene.world().getContactCount()));
  EXPECT_GE(scene.world().getContactCount(), 2u);
  // Title, status, five rows, one free row, four counters, then two rows below the last.
  EXPECT_EQ(next, 10 * (2 + 5 + 1 + 3 + 2));
}
