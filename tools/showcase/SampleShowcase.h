#pragma once
// The screen "SampleShowcase" of the showcase program, opened from its menu: a plain game screen
// on "States/SampleShowcase.xml" (its push loads that folder and the "Sound" package; its layers
// are "GameLayer", "CursorLayer" and "LoadingLayer") that carries the engine's sample content.
// Where there is a GraphicsManager it shows the graphics showcase (SampleLayer) beneath its UI
// from the first time it builds that UI until it goes; it puts a coloured panel into the inner 2D
// layer of the sample layers (red into "GameLayer", green into "second": a kPanelSize square at
// kPanelX, kPanelY, under the sample hot spot) so that a switch between them shows, dark boxes
// under the name field's band and the on-screen keyboard and a cap under every text actor with a
// border there (the keys), so that their texts read over the showcase; it starts every text
// actor that carries a "marquee" attribute (speed, clip width, clip height) as a marquee; and it
// starts again every movie of an active layer that has shown its pictures and ended. It fades
// the shared overlays in and lights the torch glow under the cursor.
#include "engine/core/containers/Array.h"
#include "game/framework/GameState.h"

class GxActor2DRect;
class GxLayer2D;
class SampleLayer;
class TavColour;
class TavRect;
class UILayer;

class SampleShowcase : public GameState {
public:
  static constexpr float kPanelX = 64.0f;
  static constexpr float kPanelY = 288.0f;
  static constexpr float kPanelSize = 160.0f;
  static constexpr const char* kClassName = "SampleShowcase";
  static constexpr const char* kStatePath = "States/SampleShowcase.xml";

  SampleShowcase();
  ~SampleShowcase() override;

  const char* getClassName() const override { return kClassName; }
  void load() override;
  void initState() override;
  void update(float seconds) override;
  // The showcase builds its layers in code: a data folder may give it a state XML, or none.
  bool isStateXmlOptional() const override { return true; }

private:
  // A filled rectangle over the area in that colour in the layer's inner 2D layer, on top or
  // (below) under everything drawn there.
  void addPanel(UILayer* layer, const TavRect& area, const TavColour& colour, bool below);

  struct PanelEntry {
    GxLayer2D* layer;     // the inner 2D layer that draws it (not owned)
    GxActor2DRect* rect;  // owned
  };

  SampleLayer* m_pShowcase = nullptr;
  TavArray<PanelEntry> m_panels;
};

// The showcase's screen in the class factory, and its layers' textures brought back by the shell
// after a new OpenGL context; unregisterSampleShowcase undoes both.
void registerSampleShowcase();
void unregisterSampleShowcase();
