#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIManager.h"

class GxActor2DRect;

// STAND-IN for the game framework's UI manager of a screen, until it lands: a UIManager that
// also turns a typed character (input type 3: code = key + 256 x character) into the UI event
// "buttonCodePress" for the active layer, as the game's screens will.
class StandinUIManager : public UIManager {
public:
  void onInputEvent(PCInputEvent event) override;
};

// STAND-IN for the game's screens (and their state XML) until the game framework lands: the
// sample data's first UI screen, "Common/UI/SampleState.xml". It loads a UIManager from the
// file, puts a coloured panel into each layer's inner 2D layer (red for "first", green for
// "second", over the hot spot: kPanelSize square at kPanelX, kPanelY), activates the initial
// layer and listens: a click on the hot spot switches the layer. Every "tapped" command is
// written to the test input log as "ui tapped frame N", N the frame that handled it, and every
// "restart" as "ui restart PARAM frame N". Movies of the active layer loop. Without the file
// the screen is empty.
// Every text actor of a layer that carries the attribute "marquee" (speed, clip width, clip
// height) runs as a marquee. A "buttonDone" command (a sample button's pressed look ended) is
// logged as "ui button PARAM frame N".
// The text fields' changes are logged the same way ("ui text ID TEXT", the text in UTF-8), and
// so is what the on-screen keyboard's "KBText" shows after each key ("ui kbtext TEXT"). Dark
// boxes go under the name field's band and the keyboard, and a cap under every text actor with a
// border there (the keys).
class StandinUIScreen : public UIListener {
public:
  static constexpr float kPanelX = 64.0f;
  static constexpr float kPanelY = 288.0f;
  static constexpr float kPanelSize = 160.0f;

  StandinUIScreen();
  ~StandinUIScreen() override;
  StandinUIScreen(const StandinUIScreen&) = delete;
  StandinUIScreen& operator=(const StandinUIScreen&) = delete;

  // One frame of the UI (the root state's update).
  void update(float dt);
  UIManager* getUIManager() const { return m_pManager; }

  void onUICommand(UICommand* command) override;
  void onUIEvent(UIEvent* event) override;

private:
  UIManager* m_pManager;
  TavArray<GxActor2DRect*> m_panels;
};
