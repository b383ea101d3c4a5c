// The pane layer: panes by id, update order, duplicates, reset and layout selection.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIResource.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

// A pane that notes its updates and its destruction in shared lists.
class TracedPane : public GxActorUI {
public:
  // The pane keeps plain pointers to the caller's lists, so they must outlive it; a null list
  // turns that record off. Tests declare the lists before the layer, so the layer, destroyed
  // first, can still write to them.
  TracedPane(const char* tag, std::vector<std::string>* updates, std::vector<std::string>* deaths)
      : m_tag(tag), m_updates(updates), m_deaths(deaths) {}
  ~TracedPane() override {
    if (m_deaths) m_deaths->push_back(m_tag);
  }
  void update(float dt) override {
    GxActorUI::update(dt);
    if (m_updates) m_updates->push_back(m_tag);
  }
  // Only the request is recorded and the base class is not called. The starting value -1 tells a
  // pane that was never asked from one that was hidden (0) or shown (1).
  void setVisible(bool visible) override { shown = visible ? 1 : 0; }
  int shown = -1;

private:
  std::string m_tag;
  std::vector<std::string>* m_updates;
  std::vector<std::string>* m_deaths;
};

TEST(GxLayerUITest, NewLayerIsAnEmptyVisibleUILayer) {
  GxLayerUI layer;
  EXPECT_EQ(GxLayer::kTypeUI, layer.getType());
  // The plain number is checked beside the constant, so renumbering the layer types fails here.
  EXPECT_EQ(4, layer.getType());
  EXPECT_TRUE(layer.getPanes().isEmpty());
  EXPECT_EQ(nullptr, layer.getArchiveHandle());
  EXPECT_TRUE(layer.isVisible());
  layer.hide();
  EXPECT_FALSE(layer.isVisible());
  layer.show();
  EXPECT_TRUE(layer.isVisible());
  EXPECT_TRUE(layer.getCamera().isValid());
  layer.update(0.016f);  // an empty layer updates only itself
}

TEST(GxLayerUITest, UpdatesPanesInAscendingIdOrder) {
  std::vector<std::string> updates;
  GxLayerUI layer;
  // The ids go in unsorted, so an update in insertion order would give "Menu" first and not
  // "Apply".
  for (const char* id : {"Menu", "Back", "RootPane", "Zoom", "Apply"}) {
    ASSERT_TRUE(layer.addActor(new TracedPane(id, &updates, nullptr), TavWString(id)));
  }
  layer.update(0.016f);
  EXPECT_EQ((std::vector<std::string>{"Apply", "Back", "Menu", "RootPane", "Zoom"}), updates);
}

TEST(GxLayerUITest, DuplicateIdIsRefusedAndThePaneStaysTheCallers) {
  // The refusal must show up as a logged error without raising an assertion, so both are checked
  // below.
  AssertCapture asserts;
  std::vector<std::string> deaths;
  GxLayerUI* layer = new GxLayerUI();
  TracedPane* first = new TracedPane("first", nullptr, &deaths);
  TracedPane* second = new TracedPane("second", nullptr, &deaths);
  ASSERT_TRUE(layer->addActor(first, TavWString("RootPane")));
  // Ownership passes to the layer only when addActor returns true, so the test must delete the
  // second pane itself.
  EXPECT_FALSE(layer->addActor(second, TavWString("RootPane")));
  EXPECT_TRUE(asserts.log().contains("Error: Can't add the actor: id \"RootPane\" already exists"));
  EXPECT_FALSE(asserts.any());
  EXPECT_EQ(first, layer->findPane(TavWString("RootPane")));
  EXPECT_EQ(1u, layer->getPanes().size());
  delete layer;  // deletes the stored pane only
  EXPECT_EQ((std::vector<std::string>{"first"}), deaths);
  delete second;
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), deaths);
}

TEST(GxLayerUITest, ResetDeletesPanesAndLaterUpdatesReachNone) {
  std::vector<std::string> updates, deaths;
  GxLayerUI layer;
  layer.addActor(new TracedPane("a", &updates, &deaths), TavWString("a"));
  layer.addActor(new TracedPane("b", &updates, &deaths), TavWString("b"));
  layer.reset();
  // The panes are deleted during reset, in id order, and not later with the layer.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), deaths);
  EXPECT_TRUE(layer.getPanes().isEmpty());
  // A pane still reachable from the layer would add its tag to the updates here.
  layer.update(0.016f);
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(nullptr, layer.findPane(TavWString("a")));
}

TEST(GxLayerUITest, ShowAndHideById) {
  GxLayerUI layer;
  TracedPane* pane = new TracedPane("p", nullptr, nullptr);
  layer.addActor(pane, TavWString("Panel"));
  layer.hidePaneById(TavWString("Panel"));
  EXPECT_EQ(0, pane->shown);
  layer.showPaneById(TavWString("Panel"));
  EXPECT_EQ(1, pane->shown);
  layer.hidePaneById(TavWString("Missing"));  // nothing to hide
  EXPECT_EQ(1, pane->shown);
}

TEST(GxLayerUITest, SetLayoutNeedsAResource) {
  GxLayerUI layer;
  // The log is captured before the null call to show that a missing resource is turned down before
  // the layout line is written.
  LogCapture log;
  EXPECT_FALSE(layer.setLayout(nullptr, TavWString("Menu")));
  EXPECT_FALSE(log.contains("setLayout"));
  // No data was loaded into this resource; setLayout still accepts it.
  GxUIResource resource;
  EXPECT_TRUE(layer.setLayout(&resource, TavWString("Menu")));
  EXPECT_TRUE(log.contains("[RV] GxLayerUI::setLayout(Menu)"));
}

}  // namespace
