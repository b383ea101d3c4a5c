#include "tools/showcase/SampleLayer.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/actors/GxActor2DMesh.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/graphics/texture/GxTexture.h"
#include "tools/showcase/SampleImages.h"
#include "tools/showcase/TextureQuadActor.h"
#include "platform/GLSurface.h"

namespace {
TavList<SampleLayer*>& liveLayers() {
  static TavList<SampleLayer*>* layers = new TavList<SampleLayer*>();  // to the end of the process
  return *layers;
}

// A palette of warm and cool tiles, so neighbouring tiles always differ.
constexpr uint8_t kPalette[6][3] = {{214, 92, 48}, {56, 142, 196}, {242, 196, 70},
                                    {92, 170, 96}, {150, 84, 172}, {232, 232, 220}};

// The OpenGL state a 2D layer changes (enables, blend function, viewport, colour, matrices),
// saved around the showcase's renders so that the shell's start-up state holds between frames
// for whatever draws next.
void saveGLState() {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void restoreGLState() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  // The texture target went back to its old enable state: the cache must bind afresh.
  GraphicsManager::getInstance()->forgetBoundTexture();
}

// The badge's 2D layer, rendering into its target with the state saved around it.
class BadgeLayer : public GxLayer2D {
public:
  void render() override {
    saveGLState();
    GxLayer2D::render();
    restoreGLState();
  }
};

constexpr const char* kSparklesBlock = "Common/Effects/sparkles.psi";
constexpr const char* kSparklesSheet = "Common/Effects/sparkles.png";
constexpr uint32_t kSparklesColumns = 4;
constexpr float kSparklesFps = 10.0f;
constexpr const char* kMeshModel = "Common/Effects/grid.geom";
constexpr const char* kMeshPicture = "Common/Samples/photo.jpg";

constexpr const char* kAnimationFile = "Common/animations.xml";
constexpr const char* kOrbitAnimation = "spin";
constexpr const char* kSpriteFile = "Common/Sprites/samples.sprite";
constexpr const char* kMovieFile = "Common/Samples/Movies/loop.m4v";
constexpr const char* kAlphaMovieFile = "Common/Samples/Movies/alpha.m4v";
constexpr float kBadgeSquareSize = 24.0f;
}  // namespace

void SampleLayer::tileColour(uint32_t column, uint32_t row, uint8_t rgb[3]) {
  std::memcpy(rgb, kPalette[(column + 2 * row) % 6], 3);
}

SampleLayer::SampleLayer()
    : m_pTexture(new GxTexture(kTileSize * kTilesAcross, kTileSize * kTilesDown, false, true)),
      m_pBadgeTarget(nullptr),
      m_pBadge(nullptr),
      m_pBadgeSquare(nullptr),
      m_fSeconds(0.0f),
      m_pAnimations(new GxAnim2DAttributeLib()),
      m_pOrbitParent(nullptr),
      m_pOrbitRect(nullptr),
      m_pLantern(nullptr),
      m_pWheel(nullptr),
      m_pSparkles(nullptr),
      m_pMesh(nullptr),
      m_pMovie(nullptr),
      m_pAlphaMovie(nullptr) {
  if (uint32_t* pixels = m_pTexture->getPixels()) {
    const uint32_t stride = m_pTexture->getPaddedWidth();
    for (uint32_t y = 0; y < m_pTexture->getHeight(); ++y) {
      for (uint32_t x = 0; x < m_pTexture->getWidth(); ++x) {
        uint8_t pixel[4] = {0, 0, 0, 255};
        tileColour(x / kTileSize, y / kTileSize, pixel);
        // A darker rim of 4 pixels round each tile.
        const uint32_t tx = x % kTileSize, ty = y % kTileSize;
        if (tx < 4 || ty < 4 || tx >= kTileSize - 4 || ty >= kTileSize - 4) {
          for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] / 2);
        }
        std::memcpy(&pixels[static_cast<size_t>(y) * stride + x], pixel, sizeof pixel);
      }
    }
  }
  m_pTexture->upload();

  buildBackground();
  buildBlendRow();
  buildOrbit();
  buildBadge();
  buildSprites();
  buildMovies();
  buildTexts();
  buildEffects();
  liveLayers().pushBack(this);
}

SampleLayer::~SampleLayer() {
  liveLayers().remove(this);
  // Each actor leaves its layer as it goes.
  m_owned.deleteAll();
  delete m_pBadge;  // leaves the graphics lists
  delete m_pBadgeTarget;
  delete m_pTexture;
  delete m_pOrbitParent;
  delete m_pAnimations;
}

void SampleLayer::own(GxActor2D* actor) {
  m_owned.pushBack(actor);
  addActor(actor);
}

void SampleLayer::buildBackground() {
  TextureQuadActor* background = new TextureQuadActor(m_pTexture);
  background->setScale(TavVector2D(static_cast<float>(GraphicsManager::getVirtualWidth()) / m_pTexture->getWidth(),
                                   static_cast<float>(GraphicsManager::getVirtualHeight()) / m_pTexture->getHeight()));
  own(background);
}

void SampleLayer::buildBlendRow() {
  for (uint32_t mode = 0; mode < kBlendRowCount; ++mode) {
    GxActor2DRect* rect = new GxActor2DRect(0.0f, 0.0f, kBlendRowWidth, kBlendRowHeight, true);
    rect->setPosition(TavVector2D(kBlendRowX + static_cast<float>(mode) * kBlendRowStep, kBlendRowY));
    rect->setColor(kBlendRowColour);
    rect->setBlendMode(static_cast<uint8_t>(mode));
    own(rect);
  }
}

void SampleLayer::buildOrbit() {
  // The parent carries the animation, which also sets its position (to the animation's
  // translate, 0 here): it stays at the layer's origin and turns about it. The square's middle
  // lies kOrbitRadius to the right of the parent, so the turn carries it round; the rectangle's
  // origin, a window-space offset added last, moves the whole circle to its place.
  m_pOrbitParent = new GxActor2DAttribute();
  m_pOrbitParent->setName(TavWString("orbit"));
  m_pOrbitRect = new GxActor2DRect(kOrbitX, kOrbitY, kOrbitSize, kOrbitSize, true);
  m_pOrbitRect->setRotateCenter(TavVector2D(kOrbitSize / 2.0f, kOrbitSize / 2.0f));
  m_pOrbitRect->setPosition(TavVector2D(kOrbitRadius, 0.0f));
  m_pOrbitRect->setColor(kOrbitColour);
  m_pOrbitRect->setParent(m_pOrbitParent);
  own(m_pOrbitRect);

  ResourceManager* resources = ResourceManager::getInstance();
  const XmlResource* xml = resources ? dynamic_cast<XmlResource*>(resources->getResource(TavWString(kAnimationFile)))
                                     : nullptr;
  if (xml) m_pAnimations->loadFromXml(xml->getElement(TavWString("GxAnim2DAttribute"), TavWString()));
  const GxAnim2DAttribute* spin = m_pAnimations->findAnim(TavWString(kOrbitAnimation));
  if (!spin) {
    logMessage("WARNING: SampleLayer: no animation \"%s\" in %s; the orbit stands still", kOrbitAnimation,
               kAnimationFile);
    return;
  }
  m_pOrbitParent->setAnim(spin);
}

void SampleLayer::buildBadge() {
  m_pBadgeTarget = new GxRenderedTexture(kBadgeSize, kBadgeSize);
  m_pBadge = new BadgeLayer();
  m_pBadge->setRenderTarget(0, m_pBadgeTarget);
  // Listed picture first, square second: into a render target the layer composites front to
  // back, so the square still shows over the picture.
  TextureQuadActor* picture = new TextureQuadActor(m_pTexture, 0, 0, static_cast<int16_t>(kTileSize),
                                                         static_cast<int16_t>(kTileSize));
  picture->setScale(TavVector2D(static_cast<float>(kBadgeSize) / kTileSize, static_cast<float>(kBadgeSize) / kTileSize));
  m_owned.pushBack(picture);
  m_pBadge->addActor(picture);
  m_pBadgeSquare = new GxActor2DRect(0.0f, 0.0f, kBadgeSquareSize, kBadgeSquareSize, true);
  m_owned.pushBack(m_pBadgeSquare);
  m_pBadge->addActor(m_pBadgeSquare);

  TextureQuadActor* badge = new TextureQuadActor(m_pBadgeTarget);
  badge->setPosition(TavVector2D(kBadgeX, kBadgeY));
  own(badge);
}

void SampleLayer::buildSprites() {
  ResourceManager* resources = ResourceManager::getInstance();
  GxSpriteResource* sprite =
      resources ? dynamic_cast<GxSpriteResource*>(resources->getResource(TavWString(kSpriteFile))) : nullptr;
  if (!sprite) {
    logMessage("WARNING: SampleLayer: no sprite resource %s; no sprites shown", kSpriteFile);
    return;
  }
  const struct {
    const char* anim;
    float x;
    GxActor2DSprite** actor;
  } sprites[] = {{"lantern", kLanternX, &m_pLantern}, {"wheel", kWheelX, &m_pWheel}};
  for (const auto& entry : sprites) {
    GxActor2DSprite* actor = new GxActor2DSprite();
    actor->setSpriteResource(sprite);
    actor->setAnim(TavWString(entry.anim));
    actor->setPosition(TavVector2D(entry.x, kSpritesY));
    actor->setScale(TavVector2D(kSpriteScale, kSpriteScale));
    *entry.actor = actor;
    own(actor);
  }
}

void SampleLayer::buildMovies() {
  const struct {
    const char* file;
    float x;
    GxActor2DMovie** actor;
  } movies[] = {{kMovieFile, kMovieX, &m_pMovie}, {kAlphaMovieFile, kAlphaMovieX, &m_pAlphaMovie}};
  for (const auto& entry : movies) {
    GxActor2DMovie* actor = new GxActor2DMovie();
    actor->setMovieFile(TavWString(entry.file));
    actor->setDrawRect(entry.x, kMoviesY, kMovieSize, kMovieSize);
    actor->play();
    *entry.actor = actor;
    own(actor);
  }
}

void SampleLayer::buildTexts() {
  // The fonts were built by their resource's post-load step (a screen's push finishes loading
  // before the intro builds this layer).
  struct Sample {
    const char* font;
    const char16_t* text;
    uint8_t flagsIndex;
    TavVector2D position;
    float lineLength;  // > 0: wrapped and aligned by a layout
    TavColour colour;
  };
  // U+1D538 and U+1F600 lie outside the Basic Multilingual Plane: surrogate pairs in the text.
  const Sample samples[] = {
      {"Title", u"Tav Engine \u00e9\u00e8\u00fc \U0001D538 \U0001F600", 0, TavVector2D(kTextLeft, kTextTop), 0.0f,
       TavColour(255, 255, 255, 255)},
      {"Body", u"Fonts through FTGL.\nLines wrap at the layout's length and centre on the tile.", 8,
       TavVector2D(kTextCentre, 56.0f), 220.0f, TavColour(255, 255, 160, 255)},
      {"Mono", u"mono \u00c5\u00f1\u2603 34", 3, TavVector2D(kTextRight, kTextBottom), 0.0f,
       TavColour(200, 255, 200, 255)},
  };
  for (const Sample& sample : samples) {
    GxFont* font = GxFontResource::findFont(TavWString(sample.font));
    if (!font) {
      logMessage("WARNING: SampleLayer: no font \"%s\"; its text is left out", sample.font);
      continue;
    }
    GxActor2DText* text = new GxActor2DText();
    text->setFont(font);
    text->setText(TavWString(sample.text));
    if (sample.lineLength > 0.0f) {
      text->setLayout(1);
      text->setLineLength(sample.lineLength);
    }
    text->setTextFlagsByIndex(sample.flagsIndex);
    text->setPosition(sample.position);
    text->setColor(sample.colour);
    own(text);
  }
}

void SampleLayer::buildEffects() {
  ResourceManager* resources = ResourceManager::getInstance();
  if (!resources) return;
  // The sparks: the effect actor follows its position, so the fountain stays where it is put.
  const DataResource* block = dynamic_cast<DataResource*>(resources->getResource(TavWString(kSparklesBlock)));
  GxImageResource* sheet = dynamic_cast<GxImageResource*>(resources->getResource(TavWString(kSparklesSheet)));
  GxTexture* sheetTexture = sheet ? sheet->getTexture() : nullptr;
  GxActor2DEffect* sparkles = new GxActor2DEffect();
  if (block && sparkles->getParticleSystem()->setup(block->getData(), block->getDataSize(), sheetTexture,
                                                    kSparklesColumns, 1, kSparklesFps)) {
    sparkles->setFollow(true);
    sparkles->setPosition(TavVector2D(kSparklesX, kSparklesY));
    m_pSparkles = sparkles;
    own(sparkles);
  } else {
    logMessage("WARNING: SampleLayer: no sparkles (%s with %s)", kSparklesBlock, kSparklesSheet);
    delete sparkles;
  }

  // The mesh: the model "grid" of the geometry library, drawn under its own material (which
  // textures it with the photo). The library owns the mesh.
  GeomResource* geometry = dynamic_cast<GeomResource*>(resources->getResource(TavWString(kMeshModel)));
  GxImageResource* picture = dynamic_cast<GxImageResource*>(resources->getResource(TavWString(kMeshPicture)));
  GxMesh* mesh = geometry ? geometry->getMesh(TavWString("grid")) : nullptr;
  if (!mesh || !picture || !picture->getTexture()) {
    logMessage("WARNING: SampleLayer: no mesh (%s with %s)", kMeshModel, kMeshPicture);
    return;
  }
  m_pMesh = mesh;
  GxActor2DMesh* actor = new GxActor2DMesh(mesh);
  actor->setPosition(TavVector2D(kMeshX, kMeshY));
  own(actor);
}

void SampleLayer::update(float dt) {
  m_fSeconds += dt;
  m_pOrbitParent->update(dt);
  // To and fro across the badge's middle row every two seconds.
  const float phase = std::fmod(m_fSeconds, 2.0f);
  const float along = phase < 1.0f ? phase : 2.0f - phase;
  m_pBadgeSquare->setPosition(TavVector2D(8.0f + along * (kBadgeSize - 40.0f), 52.0f));
  // The sample movies loop: one that has shown its pictures and ended starts again.
  for (GxActor2DMovie* movie : {m_pMovie, m_pAlphaMovie}) {
    if (movie && movie->getPlayer() && movie->getTexture() && !movie->isPlaying()) {
      movie->stop();
      movie->play();
    }
  }
  GxLayer2D::update(dt);
}

void SampleLayer::render() {
  saveGLState();
  GxLayer2D::render();
  // The sample pictures, drawn straight on the logical screen over the whole window.
  uint32_t width = 0, height = 0;
  platformGetGLSurfaceSize(width, height);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, GraphicsManager::getVirtualWidth(), GraphicsManager::getVirtualHeight(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawSampleImages(GraphicsManager::getInstance());
  restoreGLState();
}

void SampleLayer::onAdded(GraphicsManager* graphics) {
  graphics->addLayer(m_pBadge);
  graphics->moveLayerBelow(m_pBadge, this);
}

void SampleLayer::onRemoved(GraphicsManager* graphics) { graphics->removeLayer(m_pBadge); }

void SampleLayer::reupload() {
  // The badge's render target is made anew with every other one (GxRenderedTexture::recreateAll).
  m_pTexture->reupload();
}

void reuploadSampleLayers() {
  TavList<SampleLayer*>& layers = liveLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) n->value->reupload();
}
