// The hidden-object scene's flights and hints: a found item's flight and the wait of its label,
// the eleventh find while ten items fly, the hint's delay, flight and "showHintObject", the hint
// refused until "closeHint", the same target while it is unfound, and a hint while no listed
// actor is enabled.
#include <gtest/gtest.h>

#include "tests/game/framework/MainGameTestScene.h"

namespace {

class MainGameHintsTest : public MainGameSceneTest {
protected:
  // The shown entries' actors, in list order.
  std::vector<UIActor*> shownActors() const {
    std::vector<UIActor*> out;
    const TavArray<CategoryItem*>& list = m_scene->getFindList();
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (!list[i]->label || !list[i]->label->isVisible()) continue;
      for (auto* n = list[i]->actors->begin(); n != list[i]->actors->end(); n = n->next) out.push_back(n->value);
    }
    return out;
  }
  int activeFlights() const {
    int n = 0;
    for (uint32_t i = 0; i < MainGame::kFoundFlights; ++i) n += m_scene->getFoundFlight(i).isActive() ? 1 : 0;
    return n;
  }
  // Updates until the hint's flight is over; the seconds it took.
  float runHint() {
    float t = 0.0f;
    while ((m_scene->getHintFlight().isActive() || m_scene->getHintFlight().delay > 0.0f) && t < 10.0f) {
      m_scene->update(kFrame);
      t += kFrame;
    }
    return t;
  }
};

TEST_F(MainGameHintsTest, FoundItemFliesToItsLabelAndTheLabelChangesAQuarterSecondAfterTheFlight) {
  startScene(6);
  CategoryItem* entry = m_scene->getFindList()[oneActorEntry()];
  UIActorText* label = entry->label;
  UIActor* actor = entry->actors->begin()->value;
  const std::string id = narrow(actor->getId());
  // 400 px from the end point, 40 px right of the label.
  const TavVector2D end = label->getUIPosition() + TavVector2D(HintEffect::kLabelOffset, 0.0f);
  m_scene->click(id.c_str(), end - TavVector2D(0.0f, 400.0f));
  ASSERT_TRUE(m_scene->getFoundFlight(0).isActive());
  EXPECT_EQ(m_scene->getFoundFlight(0).target, actor);

  // 0.5 s of flight: still on the way at 0.48 s, arrived within two frames of 0.5 s.
  run(0.48f);
  EXPECT_TRUE(m_scene->getFoundFlight(0).isActive());
  EXPECT_TRUE(actor->isVisible());
  run(0.04f);
  EXPECT_FALSE(m_scene->getFoundFlight(0).isActive());
  EXPECT_FALSE(actor->isVisible());
  EXPECT_FALSE(actor->isEnabled());

  // The completed label is replaced by a waiting one: 0.75 s (the flight and a quarter second)
  // plus the one second a label takes to go without "fadeOutText".
  ASSERT_TRUE(label->isVisible());
  run(1.70f - 0.52f);
  EXPECT_TRUE(label->isVisible());
  run(0.08f);
  EXPECT_FALSE(label->isVisible());
}

TEST_F(MainGameHintsTest, FlightSlotReturnsTheLabelDelay) {
  startScene(6);
  CategoryItem* entry = m_scene->getFindList()[0];
  UIActor* actor = entry->actors->begin()->value;
  m_scene->m_pressPoint = entry->label->getUIPosition() + TavVector2D(HintEffect::kLabelOffset - 400.0f, 0.0f);
  EXPECT_FLOAT_EQ(m_scene->startFoundFlight(actor, entry->label->getUIPosition()), 0.75f);
}

TEST_F(MainGameHintsTest, EleventhFindWhileTenFlyGetsNoFlightAndKeepsItsPlace) {
  startScene(12);
  const TavArray<CategoryItem*>& list = m_scene->getFindList();
  ASSERT_EQ(list.size(), 12u);  // thirteen categories, one beyond the length gone
  // Ten finds far from their labels (seconds of flight each).
  std::vector<std::string> ids;
  for (uint32_t i = 0; i < list.size() && ids.size() < 11; ++i) {
    if (list[i]->actors->count() == 1) ids.push_back(narrow(list[i]->actors->begin()->value->getId()));
  }
  ASSERT_EQ(ids.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    m_scene->click(ids[i].c_str(), TavVector2D(-3000.0f, -3000.0f));
    m_scene->update(kFrame);  // each find is scored before the next click counts
  }
  EXPECT_EQ(activeFlights(), 10);

  UIActor* eleventh = m_scene->item(ids[10].c_str());
  const TavVector2D place = eleventh->getUIPosition();
  CategoryItem* entry = m_scene->entry(("$" + ids[10].substr(5)).c_str());
  ASSERT_NE(entry, nullptr);
  m_scene->click(ids[10].c_str(), TavVector2D(-3000.0f, -3000.0f));
  EXPECT_EQ(activeFlights(), 10);
  for (uint32_t i = 0; i < MainGame::kFoundFlights; ++i) EXPECT_NE(m_scene->getFoundFlight(i).target, eleventh);
  // The item stays where it was, disabled and off the list.
  EXPECT_EQ(eleventh->getUIPosition().x, place.x);
  EXPECT_EQ(eleventh->getUIPosition().y, place.y);
  EXPECT_FALSE(eleventh->isEnabled());
  EXPECT_EQ(m_scene->entry(("$" + ids[10].substr(5)).c_str()), nullptr);
  EXPECT_TRUE(eleventh->isVisible());
  // With every slot busy a label waits for nothing.
  EXPECT_EQ(m_scene->startFoundFlight(m_scene->item(ids[10].c_str()), TavVector2D(0.0f, 0.0f)), 0.0f);
}

TEST_F(MainGameHintsTest, HintWaitsThenFliesToTheItemWhichHearsShowHintObjectOnArrival) {
  startScene(6);
  // Every shown item at (918, 247): whichever is drawn lies 400 px above the hint button.
  for (UIActor* actor : shownActors()) actor->setUIPosition(TavVector2D(918.0f, 247.0f));
  m_scene->send("hintClicked");
  const HintEffect& hint = m_scene->getHintFlight();
  ASSERT_TRUE(hint.isActive());
  UIActor* target = m_scene->getHintTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(hint.target, target);
  EXPECT_EQ(hint.startPoint.x, 918.0f);
  EXPECT_EQ(hint.startPoint.y, 647.0f);
  EXPECT_FALSE(MainGame::isHintReady());
  EXPECT_EQ(ProfileManager::getInstance()->getInt(wide("firstHint")), 1);
  const std::string arrival = "showHintObject@" + narrow(target->getId());

  // 0.45 s of delay and 0.5 s of flight: nothing at 0.92 s, the event within a few frames of 0.95 s.
  run(0.92f);
  EXPECT_FALSE(m_scene->didHear(arrival));
  EXPECT_TRUE(hint.isActive());
  run(0.06f);
  EXPECT_FALSE(hint.isActive());
  EXPECT_TRUE(m_scene->didHear(arrival));
  // The locket heard "showHint" (its handler answered) once.
  EXPECT_TRUE(m_scene->didHear("locketOpened@lockit"));
}

TEST_F(MainGameHintsTest, SecondHintBeforeCloseHintOnlyClicksNegativelyAndTheNextGoesToTheSameItem) {
  startScene(6);
  m_scene->send("hintClicked");
  UIActor* target = m_scene->getHintTarget();
  ASSERT_NE(target, nullptr);
  runHint();
  m_scene->update(kFrame);
  m_scene->heard.clear();
  m_scene->m_bNegativeClick = false;

  m_scene->send("hintClicked");
  EXPECT_TRUE(m_scene->m_bNegativeClick);
  EXPECT_FALSE(m_scene->getHintFlight().isActive());
  m_scene->update(kFrame);
  EXPECT_FALSE(m_scene->didHear("locketOpened@lockit"));

  // The locket closes; the item is still to be found, so the next hint points at it again.
  m_scene->send("closeHint");
  EXPECT_TRUE(MainGame::isHintReady());
  m_scene->m_bNegativeClick = false;
  for (int i = 0; i < 3; ++i) {
    m_scene->send("hintClicked");
    EXPECT_FALSE(m_scene->m_bNegativeClick);
    EXPECT_EQ(m_scene->getHintTarget(), target);
    EXPECT_EQ(m_scene->getHintFlight().target, target);
    runHint();
    m_scene->send("closeHint");
  }

  // Once it is found the next hint goes elsewhere.
  const std::string id = narrow(target->getId());
  m_scene->click(id.c_str(), TavVector2D(100.0f, 100.0f));
  m_scene->send("hintClicked");
  EXPECT_NE(m_scene->getHintTarget(), target);
  EXPECT_TRUE(m_scene->getHintTarget()->isEnabled());
}

TEST_F(MainGameHintsTest, StartGameAndFinishGameMakeTheHintReady) {
  for (const char* event : {"startGame", "finishGame", "closeHint"}) {
    SCOPED_TRACE(event);
    startScene(6);
    m_scene->send("hintClicked");
    ASSERT_FALSE(MainGame::isHintReady());
    m_scene->send(event);
    EXPECT_TRUE(MainGame::isHintReady());
  }
}

TEST_F(MainGameHintsTest, HintWithNoEnabledActorStartsNothingAndStaysReady) {
  startScene(6);
  const TavArray<CategoryItem*>& list = m_scene->getFindList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    for (auto* n = list[i]->actors->begin(); n != list[i]->actors->end(); n = n->next) n->value->setEnabled(false);
  }
  m_scene->m_bNegativeClick = false;
  m_scene->send("hintClicked");
  m_scene->update(kFrame);
  EXPECT_FALSE(m_scene->getHintFlight().isActive());
  EXPECT_EQ(m_scene->getHintFlight().target, nullptr);
  EXPECT_TRUE(MainGame::isHintReady());
  EXPECT_FALSE(m_scene->didHear("locketOpened@lockit"));
  EXPECT_EQ(ProfileManager::getInstance()->getInt(wide("firstHint")), 0);

  // Only the last entry enabled (its label just swapped in): the hint finds it.
  CategoryItem* last = list[list.size() - 1];
  UIActor* only = last->actors->begin()->value;
  only->setEnabled(true);
  m_scene->send("hintClicked");
  EXPECT_EQ(m_scene->getHintTarget(), only);
  EXPECT_TRUE(m_scene->getHintFlight().isActive());
}

TEST_F(MainGameHintsTest, HintWithAnEmptyListClicksNegatively) {
  startScene(6);
  // Find everything listed.
  while (!m_scene->getFindList().isEmpty()) {
    CategoryItem* entry = m_scene->getFindList()[0];
    const std::string id = narrow(entry->actors->begin()->value->getId());
    m_scene->click(id.c_str(), TavVector2D(0.0f, 0.0f));
    m_scene->update(kFrame);
  }
  m_scene->m_bNegativeClick = false;
  m_scene->send("hintClicked");
  EXPECT_TRUE(m_scene->m_bNegativeClick);
  EXPECT_FALSE(m_scene->getHintFlight().isActive());
}

}  // namespace
