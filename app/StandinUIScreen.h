#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/ui/UIListener.h"

class GxActor2DRect;
class UIManager;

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

private:
  UIManager* m_pManager;
  TavArray<GxActor2DRect*> m_panels;
};
