#include <cstdio>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/PanesModule.h"
#include "engine/panes/UIScreenBase.h"
#include "engine/panes/UIScreenManager.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// A line break shown as the two characters the data file uses for it.
std::string shown(const TavWString& text) {
  std::string out;
  for (char c : utf8(text)) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// A screen of the sample flow: builds the "UILayers" element named after its state id from its
// state XML, with texts and connections, and is loaded at once.
class FlowScreen : public UIScreenBase {
public:
  FlowScreen(const TavWString& stateID, XmlResource* xml) : m_id(stateID) {
    setXMLResource(xml);
    m_pXMLStateElement = xml ? xml->getElement(TavWString("UILayers"), stateID) : nullptr;
  }
  void load() override {
    loadStrings();
    initUILayersAndTexts(m_pXMLStateElement);
    loadConnections(m_pXMLStateElement ? m_pXMLStateElement->FirstChildElement("Connections") : nullptr);
  }
  bool isLoading() override { return false; }
  void enter() override { std::printf("  enter %s\n", utf8(m_id).c_str()); }
  const TavWString& getID() const { return m_id; }

private:
  TavWString m_id;
};

// The root state below the screens.
class RootState : public State {
public:
  void enter() override {}
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {}
  void load() override {}
  bool isLoading() override { return false; }
};

class FlowFactory : public UIScreenFactory {
public:
  UIScreenBase* create(const TavWString& stateID, const TavWString& xmlName,
                       const TavList<TavWString>& packages) override {
    for (auto* node = packages.begin(); node != packages.end(); node = packages.next(node)) {
      ResourceManager::getInstance()->loadPackage(node->value, false, false);
    }
    XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(xmlName));
    return new FlowScreen(stateID, xml);
  }
};

void frame(UIScreenManager* screens, StateManager* states) {
  screens->update(16);
  states->update(16);
}

void printScreen(StateManager* states) {
  FlowScreen* screen = dynamic_cast<FlowScreen*>(states->getCurrentState());
  std::printf("screen %s (stack %u)\n", screen ? utf8(screen->getID()).c_str() : "none", states->getStateCount());
  if (!screen) return;
  for (auto* node = screen->getLayers().begin(); node != screen->getLayers().end();
       node = screen->getLayers().next(node)) {
    std::printf("  layer %s: %u pane(s)\n", utf8(node->key).c_str(), node->value->getPanes().size());
  }
  for (auto* node = screen->getControllers().begin(); node != screen->getControllers().end();
       node = screen->getControllers().next(node)) {
    GxLayerUI::PaneMap& panes = node->value->getLayer()->getPanes();
    std::printf("  controller %s%s\n", utf8(node->key).c_str(),
                node->value->getCursorPane(0) ? ", pointer pane for player 0" : "");
    for (auto* pane = panes.begin(); pane != panes.end(); pane = panes.next(pane)) {
      auto* text = dynamic_cast<GxActorUIText*>(pane->value);
      if (text && text->getLocID()) {
        std::printf("    %s = \"%s\"\n", utf8(pane->key).c_str(), shown(text->getText()).c_str());
      }
    }
  }
}

// Presses the pane of the current screen's controller: emits its "pressed" signal.
void press(StateManager* states, const char* controller, const char* pane) {
  FlowScreen* screen = dynamic_cast<FlowScreen*>(states->getCurrentState());
  GxUIBaseController* found = screen ? screen->findController(TavWString(controller)) : nullptr;
  GxActorUI* button = found ? found->findPane(TavWString(pane)) : nullptr;
  std::printf("press %s.%s\n", controller, pane);
  if (button) button->emitSignal("pressed", &found->getLayer()->getPanes());
}

}  // namespace

// tavtool screens DATA FLOW [-v]: walks the screen flow FLOW ("PACKAGE/FILE.xml", for example
// Framework/Panes/ScreenFlow.xml) as the screen-flow manager runs it: reads the flow, enters its
// first screen, then presses the buttons wired to "goToScreen()" (Title -> Options -> Title ->
// Credits), printing each screen's layers, controllers and texts. Exits with 1 when FLOW is not
// an XML resource or no screen is entered.
static int runScreens(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("screens", positional[0], verbose)) return 1;
  initPanesModule();
  ResourceManager::getInstance()->loadPackage(TavWString("Common"), false, false);
  XmlResource* flow = dynamic_cast<XmlResource*>(tavtoolLoadResource("screens", positional[0], positional[1]));
  if (!flow) {
    shutdownPanesModule();
    return 1;
  }
  StateManager* states = StateManager::getInstance();
  states->setAutoResourceLevels(false);
  states->pushState(new RootState());
  states->update(16);
  UIScreenManager* screens = UIScreenManager::getInstance();
  screens->setScreenFactory(new FlowFactory());
  screens->init(flow);
  std::printf("flow %s: %u screen(s), first %s\n", positional[1], screens->getScreens().size(),
              utf8(screens->getRequestedScreen()).c_str());
  for (int i = 0; i < 3; ++i) frame(screens, states);
  printScreen(states);
  const bool entered = dynamic_cast<FlowScreen*>(states->getCurrentState()) != nullptr;

  const char* const walk[][2] = {{"MainMenu", "Options"}, {"OptionsMenu", "Back"}, {"MainMenu", "Credits"}};
  for (const auto& step : walk) {
    press(states, step[0], step[1]);
    for (int i = 0; i < 4; ++i) frame(screens, states);
    printScreen(states);
  }

  UIScreenManager::destroyInstance();
  StateManager::destroyInstance();
  EventManager::destroyInstance();
  UIScreenBase::releaseStrings();
  shutdownPanesModule();
  return entered ? 0 : 1;
}

TAVTOOL_COMMAND(screens, "screens DATA FLOW [-v]  walk a screen flow and print each screen as the engine builds it",
                runScreens);
