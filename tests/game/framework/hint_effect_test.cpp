// The flights of the hidden-object scene: their duration at 800 px/s, the found item's fade and
// its move into the HUD's drawing and back, the hint's delay and "showHintObject" on arrival, the
// spark timers, a flight of length 0, and a HUD layer without the effect actors.
#include "game/framework/HintEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UILayer.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

class HintEffectTest : public ::testing::Test {
protected:
  void SetUp() override {
    hud.addActor(trace = new UIActorEffect(), TavWString("hintTrace"));
    hud.addActor(found = new UIActorEffect(), TavWString("hintFound"));
    hud.addActor(smoke = new UIActorEffect(), TavWString("hintSmoke"));
    hud.addActor(spark = new UIActorEffect(), TavWString("hintSpark"));
    game.addActor(item = new UIActorButton(), TavWString("locket_item"));
    item->setUIPosition(TavVector2D(500.0f, 300.0f));
    listener.registerWith(&manager);
  }

  // Updates of dt until the flight is no longer active (at most limit updates); the number run.
  int runUntilArrived(HintEffect& flight, float dt, int limit = 1000) {
    int n = 0;
    while (flight.isActive() && n < limit) {
      flight.update(dt, &manager);
      ++n;
    }
    return n;
  }

  static bool draws(UILayer& layer, UIActorButton* button) {
    const GxLayer2D::ActorList& actors = layer.getLayer2D()->getActors();
    return actors.find(button->getGxActor2D()) != actors.end();
  }

  UILayer hud;
  UILayer game;
  UIActorEffect* trace = nullptr;
  UIActorEffect* found = nullptr;
  UIActorEffect* smoke = nullptr;
  UIActorEffect* spark = nullptr;
  UIActorButton* item = nullptr;
  TableManager manager;
  RecordingListener listener;
};

TEST_F(HintEffectTest, FoundItemFlightsLastTheirLengthAtEightHundredPixelsASecond) {
  const struct {
    TavVector2D from, label;
    float seconds;
  } cases[] = {
      {{100.0f, 100.0f}, {460.0f, 100.0f}, 0.5f},   // 400 px once the 40 px offset is added
      {{100.0f, 100.0f}, {-140.0f, 100.0f}, 0.25f}, // 200 px to the left
      {{0.0f, 0.0f}, {360.0f, 300.0f}, 0.625f},     // 3-4-5: 500 px
  };
  for (const auto& c : cases) {
    HintEffect flight;
    EXPECT_FLOAT_EQ(flight.start(&hud, &game, c.from, c.label, HintEffect::kFoundItem, item), c.seconds);
    EXPECT_TRUE(flight.isActive());
    EXPECT_EQ(flight.effect, trace);
    EXPECT_EQ(flight.endEffect, found);
    EXPECT_EQ(flight.delay, 0.0f);
    EXPECT_EQ(flight.sparkTimer, -1.0f);
    flight.clear();
  }
}

TEST_F(HintEffectTest, FoundItemFadesAlongTheTraceThenHidesAtTheLabel) {
  HintEffect flight;
  const TavVector2D label(460.0f, 100.0f);
  ASSERT_FLOAT_EQ(flight.start(&hud, &game, TavVector2D(100.0f, 100.0f), label, HintEffect::kFoundItem, item), 0.5f);
  // The item draws above the list while it flies; it stays one of the game layer's actors.
  EXPECT_TRUE(draws(hud, item));
  EXPECT_FALSE(draws(game, item));
  EXPECT_EQ(game.findActor(TavWString("locket_item")), item);

  // 0.1 s steps: 80 px each; the alpha is 1 less the squared share of the way covered before the
  // step.
  const int alphas[] = {255, 244, 214, 163, 91};
  for (int step = 0; step < 5; ++step) {
    flight.update(0.1f, &manager);
    EXPECT_EQ(item->getColor().a, alphas[step]) << step;
    EXPECT_NEAR(item->getUIPosition().x, 100.0f + 80.0f * (step + 1), 0.01f);
    EXPECT_NEAR(trace->getUIPosition().x, 100.0f + 80.0f * (step + 1), 0.01f);
    EXPECT_TRUE(trace->isVisible());
    EXPECT_TRUE(flight.isActive());
  }
  // After 0.5 s the item is at the end; the next update sees the arrival.
  EXPECT_NEAR(flight.position.x, 500.0f, 0.01f);
  flight.update(0.1f, &manager);
  EXPECT_FALSE(flight.isActive());
  EXPECT_FALSE(item->isVisible());
  EXPECT_FALSE(trace->isVisible());
  EXPECT_EQ(trace->getUIPosition().x, -1000.0f);
  EXPECT_TRUE(found->isVisible());
  EXPECT_NEAR(found->getUIPosition().x, 500.0f, 0.01f);
  EXPECT_NEAR(found->getUIPosition().y, 100.0f, 0.01f);
  // Back in the game layer's drawing, hidden.
  EXPECT_TRUE(draws(game, item));
  EXPECT_FALSE(draws(hud, item));
  EXPECT_EQ(item->getLayer(), &game);
  EXPECT_EQ(listener.log.size(), 0u);
  manager.update(0);
  EXPECT_TRUE(listener.log.empty());
}

TEST_F(HintEffectTest, HintWaitsThenFliesAndTellsTheItemOnArrival) {
  HintEffect flight;
  // From the hint button (918, 647) to (918, 247): 400 px, 0.5 s after a 0.45 s delay.
  const TavVector2D from(HintEffect::kHintStartX, HintEffect::kHintStartY);
  item->setUIPosition(TavVector2D(918.0f, 247.0f));
  EXPECT_FLOAT_EQ(flight.start(&hud, &game, from, item->getUIPosition(), HintEffect::kHint, item), 0.5f);
  EXPECT_EQ(flight.effect, smoke);
  EXPECT_EQ(flight.endEffect, spark);
  EXPECT_FLOAT_EQ(flight.delay, 0.45f);
  EXPECT_FLOAT_EQ(flight.sparkTimer, 5.0f);
  // A hint does not move its item.
  EXPECT_TRUE(draws(game, item));

  const float dt = 0.05f;
  float elapsed = 0.0f;
  // The delay: nothing moves.
  for (int i = 0; i < 9; ++i) {
    flight.update(dt, &manager);
    elapsed += dt;
    EXPECT_EQ(flight.position.y, 647.0f);
  }
  EXPECT_NEAR(elapsed, 0.45f, 1e-5f);
  // The flight: 40 px a step, arriving in the update after the tenth step (0.5 s).
  for (int i = 0; i < 10; ++i) {
    flight.update(dt, &manager);
    EXPECT_TRUE(flight.isActive());
  }
  EXPECT_NEAR(flight.position.y, 247.0f, 0.01f);
  manager.update(0);
  EXPECT_TRUE(listener.log.empty());
  flight.update(dt, &manager);
  EXPECT_FALSE(flight.isActive());
  EXPECT_EQ(smoke->getUIPosition().x, -1000.0f);
  EXPECT_TRUE(spark->isVisible());
  EXPECT_NEAR(spark->getUIPosition().y, 247.0f, 0.01f);
  manager.update(0);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"event:showHintObject@locket_item"}));
  EXPECT_TRUE(item->isVisible());
}

TEST_F(HintEffectTest, SparkMovesAwayWhenItsTimerRunsOut) {
  HintEffect flight;
  spark->setUIPosition(TavVector2D(300.0f, 300.0f));
  flight.start(&hud, &game, TavVector2D(0.0f, 0.0f), TavVector2D(0.0f, 80.0f), HintEffect::kHint, item);
  // The delay holds the spark timer too; then it counts 5 s (steps of 1/8 s add up exactly).
  const float dt = 0.125f;
  for (int i = 0; i < 4; ++i) flight.update(dt, &manager);
  EXPECT_LE(flight.delay, 0.0f);
  EXPECT_FLOAT_EQ(flight.sparkTimer, 5.0f);
  for (int i = 0; i < 39; ++i) flight.update(dt, &manager);
  // At the item since the arrival.
  EXPECT_TRUE(spark->isVisible());
  EXPECT_NEAR(spark->getUIPosition().y, 80.0f, 0.01f);
  flight.update(dt, &manager);
  EXPECT_EQ(spark->getUIPosition().x, -100.0f);
  EXPECT_EQ(spark->getUIPosition().y, -100.0f);
  EXPECT_EQ(flight.sparkTimer, -1.0f);

  // A find asks for the spark to go within 0.5 s.
  spark->setUIPosition(TavVector2D(300.0f, 300.0f));
  flight.hideSparkSoon();
  for (int i = 0; i < 3; ++i) flight.update(dt, &manager);
  EXPECT_EQ(spark->getUIPosition().x, 300.0f);
  flight.update(dt, &manager);
  EXPECT_EQ(spark->getUIPosition().x, -100.0f);
}

TEST_F(HintEffectTest, FlightOfLengthZeroArrivesInItsFirstMovingUpdate) {
  HintEffect flight;
  EXPECT_EQ(flight.start(&hud, &game, TavVector2D(500.0f, 300.0f), TavVector2D(500.0f, 300.0f), HintEffect::kHint,
                         item),
            0.0f);
  EXPECT_EQ(runUntilArrived(flight, 0.5f), 2);  // one update of delay, then the arrival
  manager.update(0);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"event:showHintObject@locket_item"}));
}

TEST_F(HintEffectTest, HudWithoutEffectActorsStillFliesTheItem) {
  UILayer bare;
  HintEffect flight;
  LogCapture log;
  EXPECT_FLOAT_EQ(flight.start(&bare, &game, TavVector2D(0.0f, 0.0f), TavVector2D(120.0f, 0.0f),
                               HintEffect::kFoundItem, item),
                  0.2f);
  EXPECT_TRUE(log.contains("WARNING: MainGame: The HUD layer has no effect actor \"hintTrace\""));
  EXPECT_EQ(flight.effect, nullptr);
  EXPECT_EQ(runUntilArrived(flight, 0.05f), 5);
  EXPECT_FALSE(item->isVisible());
  EXPECT_EQ(item->getLayer(), &game);
}

TEST_F(HintEffectTest, ClearSendsAFlyingItemBackToItsLayer) {
  HintEffect flight;
  flight.start(&hud, &game, TavVector2D(0.0f, 0.0f), TavVector2D(760.0f, 0.0f), HintEffect::kFoundItem, item);
  flight.update(0.1f, &manager);
  ASSERT_TRUE(draws(hud, item));
  flight.clear();
  EXPECT_FALSE(flight.isActive());
  EXPECT_EQ(flight.effect, nullptr);
  EXPECT_EQ(flight.endEffect, nullptr);
  EXPECT_EQ(flight.target, nullptr);
  EXPECT_TRUE(draws(game, item));
  EXPECT_FALSE(draws(hud, item));
}

TEST_F(HintEffectTest, UnknownKindStartsNothing) {
  HintEffect flight;
  AssertCapture asserts;
  EXPECT_EQ(flight.start(&hud, &game, TavVector2D(0.0f, 0.0f), TavVector2D(100.0f, 0.0f), 2, item), 0.0f);
  EXPECT_EQ(asserts.count(), 1u);
  EXPECT_FALSE(flight.isActive());
  EXPECT_EQ(flight.target, nullptr);
  EXPECT_TRUE(draws(game, item));
}

}  // namespace
