// The 2D actor loader under Xvfb: sprites (with the placeholder for a missing or wrong
// resource), effects, texts drawn in the colour given last, the shared attributes, skipped
// children and class checks.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/threads/TavThread.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/loaders/XMLActorLoader.h"
#include "tests/scene/SceneResourceSupport.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Returns the whole file, read in binary mode so that images and fonts come through unchanged. A
// file that can't be opened gives an empty string, not an error.
std::string readSource(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR "/data/") + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a GL context, the resource modules and a temporary data directory with just the
// files the tests refer to. Actors are made by load and placed in the fixture's layer.
class Actor2DLoaderTest : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    recordMainThreadId();
    GraphicsManager::getInstance()->initGraphics();
    scene_test::ensureResourceModules();
    // The flag lasts for the whole process while SetUp runs once per test, so the graphics
    // resource types are registered a single time.
    static bool s_graphicsTypes = false;
    if (!s_graphicsTypes) {
      s_graphicsTypes = true;
      registerGraphicsResourceTypes();
    }
    initSceneModule();
    XmlResource::setRootElementName(TavWString("TAV"));
    XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
    for (const char* file : {"Common/NotFound.bsprite", "Common/TexNotFound.PNG", "Common/Sprites/button.png",
                             "Common/Sprites/button.sprite", "Common/Effects/sparkles.psi",
                             "Common/Effects/sparkles.png", "Common/Fonts/fonts.font",
                             "Common/Fonts/DejaVuSansMono.ttf", "Common/Fonts/DejaVuSans.ttf"})
      data.write(file, readSource(file));
    // A file with the right ending but too little content, for the effect test that expects no
    // effect to come out of it.
    data.write("Common/short.psi", "too short for an emitter");
    resources = ResourceManager::getInstance();
    // The slash at the end is added by hand, so that resource names such as
    // "Common/NotFound.bsprite" can follow the path directly.
    resources->setDataPath(TavWString((data.path() + "/").c_str()));
    resources->loadPackage(TavWString("Common"), false, false);
    resources->finishLoading();
  }
  // By now the actors, which are locals of the tests, are gone. The layer and the resources are
  // cleared while the graphics manager still exists, and the managers are destroyed after them.
  void TearDown() override {
    layer.clearLayer();
    resources->unloadResourceLevel(0, false);
    resources->setDataPath(TavWString());
    shutdownSceneModule();
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
    glDisable(GL_TEXTURE_2D);
  }

  // Parses the text and hands the new actor to the caller. The document dies on return, so a test
  // sees only what the actor has taken over from it. A text that does not parse fails the check
  // but goes on, and the null element then gives a null actor.
  std::unique_ptr<ActorBase2D> load(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_NE(doc.RootElement(), nullptr) << xml;
    return std::unique_ptr<ActorBase2D>(createActor2D(doc.RootElement(), &layer));
  }
  // Returns null both when the id is missing and when the part has another type, so one null check
  // covers the two.
  template <class T>
  T* part(ActorBase2D& actor, const char* id) {
    return dynamic_cast<T*>(actor.findGraphicsActor(TavWString(id)));
  }
  // Null when there is no such resource or when it is not a sprite. Tests compare the pointer to
  // tell the wanted sprite from the placeholder.
  GxSpriteResource* sprite(const char* resID) {
    return dynamic_cast<GxSpriteResource*>(resources->getResource(TavWString(resID)));
  }

  LogCapture log;
  TempDir data;
  ResourceManager* resources = nullptr;
  GxLayer2D layer;
};

// Both textColor and color set the one colour of the text. The element gives red first and blue
// second, and blue must win both in the stored value and on the screen.
TEST_F(Actor2DLoaderTest, TextColourGivenLastIsDrawn) {
  std::unique_ptr<ActorBase2D> actor =
      load(u8R"(<SceneActor2D id="sign"><GxActor2DText id="label" text="█████" textFont="Mono" textFlags="0"
          textColor="255,0,0" color="0,0,255" translate="100,100"/></SceneActor2D>)");
  ASSERT_NE(actor, nullptr);
  GxActor2DText* text = part<GxActor2DText>(*actor, "label");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->getFont(), nullptr);
  // Three numbers are enough for a colour; alpha is then 255.
  EXPECT_EQ(text->getColor(), TavColour(0, 0, 255, 255));

  setPixelProjection();
  // With an identity model matrix and the pixel projection, the text's position of 100,100 is also
  // its place in pixels.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  text->render();
  TavVector2D size;
  text->getTextSize(size);  // flag index 0: the box hangs below and right of the position
  // Without a real size the point read below might lie outside the text and say nothing about its
  // colour.
  ASSERT_GT(size.x, 10.0f);
  // The text is made of full blocks, so the middle of its box is covered by a glyph and not by a
  // gap between letters.
  const Pixel inside = readPixel(static_cast<int>(100 + size.x / 2), static_cast<int>(100 + size.y / 2));
  EXPECT_LT(inside.r, 30);
  // The background is black, so the low red alone would also pass if nothing had been drawn; the
  // high blue proves that the text is there.
  EXPECT_GT(inside.b, 200);
}

TEST_F(Actor2DLoaderTest, SharedAttributesAndTheirDefaults) {
  std::unique_ptr<ActorBase2D> actor = load(R"(<SceneActor2D id="a">
      <GxActor2DSprite id="turned" resource="Common/Sprites/button.sprite" rotate="90" rotateCenter="3,4"
          translate="10,20" scale="2" skew="0.5,0" blend="add_modulate" color="10,20,30,40"/>
      <GxActor2DSprite id="plain" resource="Common/Sprites/button.sprite" blend="Add"/>
    </SceneActor2D>)");
  ASSERT_NE(actor, nullptr);
  GxActor2DSprite* turned = part<GxActor2DSprite>(*actor, "turned");
  ASSERT_NE(turned, nullptr);
  // The file gives degrees and the actor holds radians: 90 becomes pi/2.
  EXPECT_NEAR(turned->getRotation(), 1.5707963f, 1e-6f);
  EXPECT_EQ(turned->getRotateCenter().x, 3.0f);
  EXPECT_EQ(turned->getPosition().y, 20.0f);
  // A single number for the scale applies to y as well.
  EXPECT_EQ(turned->getScale().y, 2.0f);
  EXPECT_EQ(turned->getSkew().x, 0.5f);
  // The word "add_modulate" is turned into the mode number 4.
  EXPECT_EQ(turned->getBlendMode(), 4);
  EXPECT_EQ(turned->getColor(), TavColour(10, 20, 30, 40));
  // The same pointer as the manager's: the actor uses the loaded resource itself.
  EXPECT_EQ(turned->getSpriteResource(), sprite("Common/Sprites/button.sprite"));
  GxActor2DSprite* plain = part<GxActor2DSprite>(*actor, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getRotation(), 0.0f);
  EXPECT_EQ(plain->getScale().x, 1.0f);
  EXPECT_EQ(plain->getBlendMode(), 0);  // words are case-sensitive
  // Loading has also put both sprites into the layer, with no further call by the test.
  EXPECT_EQ(layer.getActors().size(), 2u);
}

// Three ways to end up without a usable sprite: a resource of another type, a name that is not
// loaded, and no name at all. Each still gives a visible actor, which shows the placeholder.
TEST_F(Actor2DLoaderTest, MissingOrWrongSpriteResourcesShowThePlaceholder) {
  std::unique_ptr<ActorBase2D> actor = load(R"(<SceneActor2D id="a">
      <GxActor2DSprite id="image" resource="Common/Sprites/button.png"/>
      <GxActor2DSprite id="gone" resource="Common/Sprites/none.sprite"/>
      <GxActor2DSprite id="unnamed"/>
    </SceneActor2D>)");
  ASSERT_NE(actor, nullptr);
  GxSpriteResource* placeholder = sprite("Common/NotFound.bsprite");
  // Checked first, because with a null placeholder the comparison in the loop would prove nothing.
  ASSERT_NE(placeholder, nullptr);
  for (const char* id : {"image", "gone", "unnamed"}) {
    GxActor2DSprite* shown = part<GxActor2DSprite>(*actor, id);
    ASSERT_NE(shown, nullptr) << id;
    EXPECT_EQ(shown->getSpriteResource(), placeholder) << id;
  }
  EXPECT_TRUE(log.contains("ERROR: Unable to find resource=\"Common/Sprites/none.sprite\" for <GxActor2DSprite id =\"gone\" ...>. Skipping..."));
  EXPECT_TRUE(log.contains("ERROR: No resource specified for <GxActor2DSprite id =\"unnamed\" ...>. Skipping..."));

  // Without the placeholder the child is skipped (the actors showing it go first).
  actor.reset();
  resources->unloadResource(TavWString("Common/NotFound.bsprite"));
  std::unique_ptr<ActorBase2D> bare = load(R"(<SceneActor2D id="b"><GxActor2DSprite id="image" resource="Common/Sprites/button.png"/></SceneActor2D>)");
  // Only the child is dropped; the actor around it is still made.
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->findGraphicsActor(TavWString("image")), nullptr);
}

// A missing texture is logged but the effect is still made, while a missing or unusable block, or
// a grid with no cells, means no effect at all.
TEST_F(Actor2DLoaderTest, EffectsTakeTheirBlockTextureAndGrid) {
  struct Case {
    const char* attributes;
    bool made;
    // Part of the expected message, or null when the case makes no claim about the log.
    const char* log;
  } cases[] = {
      {R"(resource="Common/Effects/sparkles.psi" texture="Common/Effects/sparkles.png" rows="1" cols="4" fps="12" follow="true")",
       true, nullptr},
      {R"(resource="Common/Effects/sparkles.psi" texture="Common/none.png")", true,
       "ERROR: Unable to find texture=\"Common/none.png\" for <GxActor2DEffect id =\"fx\" ...>. Skipping..."},
      {R"(resource="Common/Effects/sparkles.psi")", true,
       "ERROR: No texture specified for <GxActor2DEffect id =\"fx\" ...>. Skipping..."},
      {R"(resource="Common/none.psi" texture="Common/Effects/sparkles.png")", false, "Unable to find resource"},
      {R"(texture="Common/Effects/sparkles.png")", false, "No resource specified"},
      {R"(resource="Common/short.psi" texture="Common/Effects/sparkles.png")", false, nullptr},
      {R"(resource="Common/Effects/sparkles.psi" texture="Common/Effects/sparkles.png" rows="0")", false,
       "Invalid cell grid rows=0 cols=1"},
      {R"(resource="Common/Effects/sparkles.psi" texture="Common/Effects/sparkles.png" cols="-3")", false,
       "Invalid cell grid rows=1 cols=-3"},
  };
  for (const Case& c : cases) {
    // Removes the messages of the earlier cases, several of which share their wording, so each
    // case has to produce its own.
    log.clear();
    std::unique_ptr<ActorBase2D> actor =
        load(std::string(R"(<SceneActor2D id="a"><GxActor2DEffect id="fx" )") + c.attributes + "/></SceneActor2D>");
    ASSERT_NE(actor, nullptr) << c.attributes;
    GxActor2DEffect* effect = part<GxActor2DEffect>(*actor, "fx");
    EXPECT_EQ(effect != nullptr, c.made) << c.attributes;
    if (c.log) {
      // The two grid messages also show the defaults: with rows="0" alone the columns read 1, and
      // with cols="-3" alone the rows read 1.
      EXPECT_TRUE(log.contains(c.log)) << c.attributes;
    }
    if (effect) {
      // This holds for the effects without a texture too, since the emitter comes from the
      // resource and not from the image.
      EXPECT_NE(effect->getParticleSystem()->getEmitter(), nullptr);
    }
  }
}

TEST_F(Actor2DLoaderTest, ChildrenWithoutOrWithRepeatedIdsAreSkipped) {
  std::unique_ptr<ActorBase2D> actor = load(R"(<SceneActor2D id="a">
      <GxActor2DText text="no id"/>
      <GxActor2DText id="t" text="first"/>
      <GxActor2DText id="t" text="second"/>
      <GxActor2DRect id="r"/>
      <Anything id="x"/>
    </SceneActor2D>)");
  ASSERT_NE(actor, nullptr);
  // Of the five children only the first "t" remains: one has no id, one repeats an id, and two are
  // of kinds that are not loaded here.
  EXPECT_EQ(actor->getGraphicsActors().count(), 1u);
  EXPECT_EQ(part<GxActor2DText>(*actor, "t")->getText(), TavWString("first"));
  EXPECT_TRUE(log.contains("ERROR: No id specified for GxActor2DText. Skipping..."));
  EXPECT_TRUE(log.contains("ERROR: Duplicate id: <GxActor2DText id =\"t\" ...> already exists. Skipping..."));
  // Kinds that are not loaded are passed over in silence, unlike a missing or repeated id.
  EXPECT_FALSE(log.contains("GxActor2DRect"));
  GxActor2DText* text = part<GxActor2DText>(*actor, "t");
  // The defaults of a text that gives only its words: opaque black and no font.
  EXPECT_EQ(text->getColor(), TavColour(0, 0, 0, 255));
  EXPECT_EQ(text->getFont(), nullptr);
}

TEST_F(Actor2DLoaderTest, ClassesMustBe2DActorsAndEmptyActorsAreKept) {
  // With the common classes registered, "ActorBiped" can be found, so it is turned down for not
  // being a 2D actor and not for being unknown.
  registerCommonClasses();
  struct Case {
    const char* xml;
    bool made;
  } cases[] = {
      {R"(<SceneActor2D id="a"/>)", true},
      {R"(<SceneActor2D id="a" class="ActorBase2D"><Other/></SceneActor2D>)", true},
      {R"(<SceneActor2D id="a" class="ActorBiped"/>)", false},
      {R"(<SceneActor2D id="a" class="Unknown"/>)", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ActorBase2D> actor = load(c.xml);
    EXPECT_EQ(actor != nullptr, c.made) << c.xml;
    if (actor) {
      // The first two cases give an actor with no parts. The child <Other/> is ignored and does
      // not make the load fail.
      EXPECT_EQ(actor->getGraphicsActors().count(), 0u);
    }
  }
  // The log is not cleared inside the loop, so the message from the third case can still be found
  // here.
  EXPECT_TRUE(log.contains("ERROR: class \"ActorBiped\" is not a ActorBase2D"));
  unregisterCommonClasses();
  // A null element is allowed and gives a null actor.
  EXPECT_EQ(createActor2D(nullptr, &layer), nullptr);
}

TEST_F(Actor2DLoaderTest, TheSampleBannerLoadsWithoutAComplaint) {
  TiXmlDocument doc;
  const std::string text = readSource("Scene/Actors.xml");
  doc.Parse(text.c_str());
  ASSERT_NE(doc.RootElement(), nullptr);
  // The element belongs to the document, so doc has to stay alive until the actor has been
  // created.
  const TiXmlElement* banner = doc.RootElement()->FirstChildElement("SceneActor2D");
  ASSERT_NE(banner, nullptr);
  std::unique_ptr<ActorBase2D> actor(createActor2D(banner, &layer));
  ASSERT_NE(actor, nullptr);
  EXPECT_NE(part<GxActor2DSprite>(*actor, "Button"), nullptr);
  EXPECT_NE(part<GxActor2DEffect>(*actor, "Sparks"), nullptr);
  ASSERT_NE(part<GxActor2DText>(*actor, "Title"), nullptr);
  EXPECT_NE(part<GxActor2DText>(*actor, "Title")->getFont(), nullptr);
  // The capture belongs to the fixture, so errors from loading the package in SetUp would show up
  // here as well.
  EXPECT_FALSE(log.contains("ERROR")) << log.debugger();
}

}  // namespace
