// The showcase program: the game's shell and data folder, with the sample showcase screen
// registered beside the game's screens. The "S" key on the main menu opens it, and so does any
// menu that pushes "SampleShowcase".
#include "app/MainLoop.h"
#include "app/ShellModules.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/kernel/input/InputListeners.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameState.h"
#include "game/framework/RootState.h"
#include "tools/showcase/SampleShowcase.h"

namespace {

// Opens the showcase over the main menu at the "S" key.
class ShowcaseKey : public KeyListener {
public:
  void onKeyDown(KeyEvent event) override {
    if (event.getCharacter() != 's' && event.getCharacter() != 'S') return;
    GameManager* manager = GameManager::peekInstance();
    const GameState* current = dynamic_cast<const GameState*>(StateManager::getInstance()->getCurrentState());
    if (!manager || !current || hashString(current->getClassName()) != hashString("MainMenu")) return;
    manager->pushState(hashString(SampleShowcase::kClassName), TavWString(GameManager::kBelowCurrent), TavWString());
  }
};

// The game's root state, with the showcase's screen and key registered once the modules are up.
State* createShowcaseRoot() {
  static ShowcaseKey* key = nullptr;
  if (!key) {
    registerSampleShowcase();
    key = new ShowcaseKey();  // hears keys to the end of the process
  }
  return RootState::create();
}

}  // namespace

int main(int argc, char** argv) {
  setRootStateFactory(&createShowcaseRoot);
  return runGame(argc, argv);
}
