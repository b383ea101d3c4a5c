#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/math/Colour.h"
#include "engine/graphics/layers/GxLayer2D.h"

class GxActor2D;
class GxActor2DAttribute;
class GxActor2DEffect;
class GxActor2DMovie;
class GxActor2DRect;
class GxActor2DSprite;
class GxAnim2DAttributeLib;
class GxMesh;
class GxRenderedTexture;
class GxTexture;

// The showcase's picture: a 2D layer over the logical 1024 by 768 screen that shows what the
// graphics engine draws. Each graphics subsystem adds its own group of actors (one build function
// each, below); the showcase screen adds the layer beneath its UI when it first builds that UI.
// The layer owns every actor it builds.
//
//   background  a generated picture (256 by 192 of 64-pixel tiles, stored at 256 by 256)
//               stretched over the whole screen by its actor's scale.
//   blend row   six filled rectangles of one colour, in the blend modes 0 to 5 from left to
//               right, across the bottom row of tiles (kBlendRow...).
//   orbit       a square whose parent attribute actor plays the "spin" animation of
//               "Common/animations.xml" (through a GxAnim2DAttributeLib): the turning parent
//               carries the square round the circle of kOrbitRadius about (kOrbitX, kOrbitY).
//               Without the animation it stands still at the circle's right-hand point.
//   badge       a 2D layer of its own, listed just below this one, renders the first tile's
//               picture and a white square sliding to and fro into a 128 by 128 render target,
//               which this layer draws at the logical (320, 64).
//   sprites     two sprite actors of "Common/Sprites/samples.sprite" in the third tile of the top
//               row (the texts have the top-left one), each
//               drawn at kSpriteScale about its cell's middle: the "lantern" animation (a
//               numbered image sequence) at kLanternX, kSpritesY and the "wheel" animation (a
//               table over an atlas sub-image) at kWheelX, kSpritesY. Without the file, none.
//   texts       in the top-left tile, in the fonts of "Common/Fonts/fonts.font": a title with
//               accented and non-BMP characters anchored top left at (kTextLeft, kTextTop), a
//               paragraph wrapped and centred by a layout about x = kTextCentre, and a line of
//               the monospaced font whose bottom-right corner sits on (kTextRight, kTextBottom).
//               A font that is missing leaves its text out.
//   effects     a fountain of sparks (the effect actor on "Common/Effects/sparkles.psi" over the
//               sheet "sparkles.png") rising from (kSparklesX, kSparklesY), and the 9 by 9
//               vertex grid of "Common/Effects/grid.geom" drawn as a mesh at (kMeshX, kMeshY),
//               textured with the sample photo; both in the middle-right tile.
//   movies      two movie actors in the lower half of the top-right tile, each drawn in a
//               kMovieSize square from kMoviesY: "Common/Samples/Movies/loop.m4v" (opaque) at
//               kMovieX and "Common/Samples/Movies/alpha.m4v" (1056 wide: colour and alpha halves, blended
//               over the background) at kAlphaMovieX; each starts again when it ends.
class SampleLayer : public GxLayer2D {
public:
  TAV_CLASS_NAME(SampleLayer)

  static constexpr uint32_t kTileSize = 64;
  static constexpr uint32_t kTilesAcross = 4;
  static constexpr uint32_t kTilesDown = 3;
  static constexpr uint32_t kBadgeSize = 128;
  static constexpr int16_t kBadgeX = 320;
  static constexpr int16_t kBadgeY = 64;

  // The blend row: rectangle i covers x from kBlendRowX + i * kBlendRowStep over kBlendRowWidth,
  // y from kBlendRowY over kBlendRowHeight, in blend mode i.
  static constexpr float kBlendRowX = 40.0f;
  static constexpr float kBlendRowStep = 160.0f;
  static constexpr float kBlendRowWidth = 120.0f;
  static constexpr float kBlendRowY = 576.0f;
  static constexpr float kBlendRowHeight = 96.0f;
  static constexpr uint32_t kBlendRowCount = 6;
  static constexpr TavColour kBlendRowColour = TavColour(60, 200, 240, 160);

  // The orbit: a kOrbitSize square whose middle circles (kOrbitX, kOrbitY) at kOrbitRadius.
  static constexpr float kOrbitX = 832.0f;
  static constexpr float kOrbitY = 224.0f;
  static constexpr float kOrbitRadius = 96.0f;
  static constexpr float kOrbitSize = 48.0f;
  static constexpr TavColour kOrbitColour = TavColour(255, 0, 255, 255);

  // The sprites: each cell's reference pixel (its middle) lands on these logical points.
  static constexpr float kLanternX = 576.0f;
  static constexpr float kWheelX = 688.0f;
  static constexpr float kSpritesY = 96.0f;
  static constexpr float kSpriteScale = 2.0f;

  // The movies: two kMovieSize squares side by side from (kMovieX, kMoviesY).
  static constexpr float kMovieX = 800.0f;
  static constexpr float kAlphaMovieX = 904.0f;
  static constexpr float kMoviesY = 152.0f;
  static constexpr float kMovieSize = 96.0f;

  // The texts' anchor points.
  static constexpr float kTextLeft = 12.0f;
  static constexpr float kTextTop = 12.0f;
  static constexpr float kTextCentre = 128.0f;
  static constexpr float kTextRight = 248.0f;
  static constexpr float kTextBottom = 244.0f;
  // The effects: where the sparks rise from and where the mesh's top-left corner lies.
  static constexpr float kSparklesX = 968.0f;
  static constexpr float kSparklesY = 488.0f;
  static constexpr float kMeshX = 808.0f;
  static constexpr float kMeshY = 368.0f;

  SampleLayer();
  ~SampleLayer() override;

  // The orbit's parent steps its animation, the badge's square slides, then the actors update.
  void update(float dt) override;
  // The 2D layer's render with the OpenGL state it changes saved around it (the badge's layer
  // does the same), so what draws next finds the shell's state.
  void render() override;
  // The badge's layer comes and goes with this one.
  void onAdded(GraphicsManager* graphics) override;
  void onRemoved(GraphicsManager* graphics) override;
  GxLayer2D* getBadgeLayer() const { return m_pBadge; }
  GxTexture* getTexture() const { return m_pTexture; }
  GxActor2DAttribute* getOrbitParent() const { return m_pOrbitParent; }
  GxActor2DRect* getOrbitRect() const { return m_pOrbitRect; }
  // The sprite actors (null when the sprite file is not loaded).
  GxActor2DSprite* getLantern() const { return m_pLantern; }
  GxActor2DSprite* getWheel() const { return m_pWheel; }
  GxActor2DEffect* getSparkles() const { return m_pSparkles; }
  GxActor2DMovie* getMovie() const { return m_pMovie; }
  GxActor2DMovie* getAlphaMovie() const { return m_pAlphaMovie; }
  // The sample mesh (the geometry library owns it), or null.
  GxMesh* getMesh() const { return m_pMesh; }
  // After the OpenGL context was recreated: the texture into the new one.
  void reupload();

  // The colour of the tile at (column, row) of the picture.
  static void tileColour(uint32_t column, uint32_t row, uint8_t rgb[3]);

private:
  // The groups of actors, each appended on top of those before.
  void buildBackground();
  void buildBlendRow();
  void buildOrbit();
  void buildBadge();
  void buildSprites();
  void buildMovies();
  void buildTexts();
  void buildEffects();
  // Appends an actor this layer owns.
  void own(GxActor2D* actor);

  GxTexture* m_pTexture;
  GxRenderedTexture* m_pBadgeTarget;
  GxLayer2D* m_pBadge;
  GxActor2D* m_pBadgeSquare;
  float m_fSeconds;
  GxAnim2DAttributeLib* m_pAnimations;
  GxActor2DAttribute* m_pOrbitParent;
  GxActor2DRect* m_pOrbitRect;
  GxActor2DSprite* m_pLantern;
  GxActor2DSprite* m_pWheel;
  GxActor2DEffect* m_pSparkles;
  GxMesh* m_pMesh;
  GxActor2DMovie* m_pMovie;
  GxActor2DMovie* m_pAlphaMovie;
  TavList<GxActor2D*> m_owned;  // every actor built here, in either layer
};

// Every sample layer's texture into the new OpenGL context (the shell, after a mode change).
void reuploadSampleLayers();
