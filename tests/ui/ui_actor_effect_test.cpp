// The effect actor: when its particle system is set up (complete parameters, a grid of at least
// one cell each way, a 128-byte block), the cells it cuts, the hit test over live particles, the
// transform it hands on, "restart", re-attaching, loadFromResource and the writer.
#include "engine/ui/UIActorEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/particles/GxParticleEmitter.h"
#include "engine/graphics/particles/GxParticleParams.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

// An image resource over a texture of the given size that keeps no pixels and needs no window.
class SizedImage : public GxImageResource {
public:
  // Size is all the tests need from this image: a sheet's cells are cut from its width and height,
  // so 256 by 128 with 4 cells across and 2 down gives cells of 64 by 64.
  SizedImage(uint32_t width, uint32_t height) { m_pTexture = new GxTexture(width, height, false, false); }
};

// Still particles (no speed) at a rate, living long; a duration below 0 runs until stopped.
std::vector<uint8_t> block(int32_t rate, float duration = -1.0f) {
  // Fields not assigned below keep the defaults of GxParticleParams.
  GxParticleParams p;
  p.emissionRate = rate;
  p.duration = duration;
  // A life of 100 seconds outlasts every step the tests take, so the particle count equals the
  // number emitted: 20 a second for 0.5 seconds is 10.
  p.lifeMin = p.lifeMax = 100.0f;
  p.sizeStart = p.sizeEnd = 0.25f;
  for (int c = 0; c < 4; ++c) p.colourStart[c] = p.colourEnd[c] = 1.0f;
  std::vector<uint8_t> bytes(GxParticleParams::kBlockSize);
  // write() fills a raw buffer, so the vector has to have its full block size before this call.
  p.write(bytes.data());
  return bytes;
}

// Every id added by the fixture or its tests starts with "fx/", because TearDown unloads by that
// prefix. The resource manager is shared by the whole process, so an id outside the prefix would
// still be there for later tests.
class UIActorEffectTest : public ::testing::Test {
protected:
  void SetUp() override {
    ensureResourceModules();
    XmlResource::setRootElementName(TavWString("TAV"));
    addData("fx/spark.psi", block(20));
    std::vector<uint8_t> shortBlock = block(20);
    // One byte short of a full block, which is enough for the effect to refuse it when it joins a
    // layer.
    shortBlock.pop_back();
    addData("fx/short.psi", shortBlock);
    // Emits for 0.2 seconds and then stops, which gives the restart test an emitter that has run
    // out.
    addData("fx/finite.psi", block(20, 0.2f));
    ResourceManager::getInstance()->addResource(new SizedImage(256, 128), TavWString("fx/sheet.png"));
  }
  void TearDown() override { ResourceManager::getInstance()->unloadResource(TavWString("fx/")); }

  // Wraps the bytes in a DataResource built here and registers it under the id. The bytes are
  // copied into a buffer from allocateResourceBuffer first, so the caller's vector may go away
  // afterwards.
  static void addData(const char* id, const std::vector<uint8_t>& bytes) {
    void* buffer = allocateResourceBuffer(bytes.size());
    std::memcpy(buffer, bytes.data(), bytes.size());
    DataResource* resource = new DataResource();
    resource->load(buffer, bytes.size());
    ResourceManager::getInstance()->addResource(resource, TavWString(id));
  }
  // Unlike addData, this hands the manager raw bytes and leaves making the resource to it; the
  // text is later asked for as an XmlResource.
  static void addXml(const char* id, const std::string& text) {
    void* buffer = allocateResourceBuffer(text.size());
    std::memcpy(buffer, text.data(), text.size());
    ResourceManager::getInstance()->assignData(TavWString(id), buffer, text.size());
  }
  // The result of setAttribute is dropped; tests judge an attribute by the log and the getters
  // instead.
  static void set(UIActorEffect& actor, const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    actor.setAttribute(&attribute);
  }
  // A new effect actor with the attributes given as name, value pairs (null value: left out).
  static UIActorEffect* effect(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    // The attributes are applied in the order listed while the actor has no layer yet, so the
    // effect is set up when the test adds the actor to one.
    UIActorEffect* actor = new UIActorEffect();
    for (const auto& a : attributes) {
      if (a.second) set(*actor, a.first, a.second);
    }
    return actor;
  }
  // Null means the effect has not been set up. The particle system itself exists even then, so
  // this may be called on an actor with missing parameters.
  static GxParticleEmitter* emitterOf(UIActorEffect* actor) {
    return actor->getEffect()->getParticleSystem()->getEmitter();
  }

  // Looks for the graphics actor in the layer's 2D list, which is what gets drawn, rather than for
  // the UI actor.
  static bool listed(const UILayer& in, UIActorEffect* actor) {
    const GxLayer2D::ActorList& actors = in.getLayer2D()->getActors();
    return actors.find(actor->getEffect()) != actors.end();
  }

  UILayer layer;
};

// Three outcomes are told apart: set up, refused with an error, and left idle without a word
// because a parameter is missing. The negative grids and the grid of 257 are refused with
// differently worded messages; 257 cells across a 256 pixel wide image would leave less than a
// pixel for each.
TEST_F(UIActorEffectTest, SetUpOnlyWithCompleteParametersAndAValidGrid) {
  const struct {
    const char *resource, *texture, *rows, *cols;
    bool setUp;
    const char* message;  // logged on joining the layer
  } cases[] = {
      {"fx/spark.psi", "fx/sheet.png", "4", "2", true, nullptr},
      {"fx/short.psi", "fx/sheet.png", "4", "2", false, "ERROR: Invalid resource size for GxActor2DEffect."},
      {"fx/spark.psi", nullptr, "4", "2", false, nullptr},
      {"fx/spark.psi", "fx/sheet.png", nullptr, "2", false, nullptr},
      {"fx/spark.psi", "fx/sheet.png", "4", nullptr, false, nullptr},
      {nullptr, "fx/sheet.png", "4", "2", false, nullptr},
      {"fx/spark.psi", "fx/sheet.png", "-1", "2", false, "ERROR: Invalid cell grid rows=-1 cols=2"},
      {"fx/spark.psi", "fx/sheet.png", "4", "-3", false, "ERROR: Invalid cell grid rows=4 cols=-3"},
      {"fx/spark.psi", "fx/sheet.png", "257", "1", false, "ERROR: Invalid cell grid 257 x 1"},
  };
  // Serves as the case's number in the trace and as the actor's id. The actors of earlier cases
  // stay in the same layer, so each needs an id of its own.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    UIActorEffect* actor = effect({{"resource", c.resource}, {"texture", c.texture}, {"rows", c.rows},
                                   {"cols", c.cols}, {"fps", "10"}, {"position", "300,200"}});
    // Opened after the attributes were set, so it holds just what joining the layer logs.
    LogCapture log;
    ASSERT_TRUE(layer.addActor(actor, TavWString::fromInt(n++)));
    EXPECT_EQ(emitterOf(actor) != nullptr, c.setUp);
    if (c.message) {
      EXPECT_TRUE(log.contains(c.message)) << log.debugger();
    } else {
      EXPECT_FALSE(log.contains("ERROR")) << log.debugger();
    }
    // Half a second at 20 a second gives 10 particles. They have no speed, so they stay at (300,
    // 200), where the hit test finds them, and far from (20, 20).
    actor->update(0.5f);
    // Live particles sit where the actor is; nothing is ever inside an effect never set up.
    EXPECT_EQ(actor->isPointInside(TavVector2D(300.0f, 200.0f)), c.setUp);
    EXPECT_EQ(actor->isPointInside(300.0f, 200.0f), c.setUp);
    EXPECT_FALSE(actor->isPointInside(20.0f, 20.0f));
  }
}

// The names run against the usual sense: 4 rows divide the width, 256 / 4 = 64, and 2 cols divide
// the height, 128 / 2 = 64, which makes 4 x 2 = 8 frames.
TEST_F(UIActorEffectTest, RowsCountCellsAcrossAndColsCountThemDown) {
  UIActorEffect* actor =
      effect({{"resource", "fx/spark.psi"}, {"texture", "fx/sheet.png"}, {"rows", "4"}, {"cols", "2"}, {"fps", "12"}});
  layer.addActor(actor, TavWString("fx"));
  const GxParticleSheet* sheet = actor->getEffect()->getParticleSystem()->getSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getWidth(), 64.0f);
  EXPECT_EQ(sheet->getHeight(), 64.0f);
  EXPECT_EQ(sheet->getFrameCount(), 8);
  // A new grid cuts the existing sheet again instead of replacing it, so the pointer taken above
  // remains good and now reports 2 x 2 = 4 frames.
  actor->setCellGrid(2, 2);
  EXPECT_EQ(sheet->getFrameCount(), 4);
  EXPECT_EQ(actor->getRows(), 2);
  EXPECT_EQ(actor->getCols(), 2);
  // 65536 x 65536 is 2 to the power 32, which wraps to 0 in 32 bits, so a check on the product
  // alone could miss it. The actor still reports the refused numbers, while the sheet keeps the 4
  // frames of the last valid grid.
  for (const auto& grid : {std::make_pair(0, 3), std::make_pair(-2, 3), std::make_pair(65536, 65536)}) {
    actor->setCellGrid(grid.first, grid.second);  // stored, the sheet left alone
    EXPECT_EQ(sheet->getFrameCount(), 4);
    EXPECT_EQ(actor->getRows(), grid.first);
  }
}

TEST_F(UIActorEffectTest, AttributeMessagesAndWhatStays) {
  const struct {
    const char *name, *value, *message;
  } cases[] = {
      {"resource", "", "ERROR: No resource specified"},
      {"resource", "fx/none.psi", "ERROR: Unable to find resource=\"fx/none.psi\" id=\"sparks\". Skipping..."},
      {"texture", "", "ERROR: No texture specified. Skipping..."},
      {"texture", "fx/none.png", "ERROR: Unable to find texture=\"fx/none.png\" . Skipping..."},
      {"texture", "fx/spark.psi", "ERROR: Unable to find texture=\"fx/spark.psi\" . Skipping..."},  // not an image
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // Each case starts from a fresh actor holding a good resource and texture, so that what the
    // bad value replaced can be told from what it left.
    UIActorEffect actor;
    actor.setId(TavWString("sparks"));
    set(actor, "resource", "fx/spark.psi");
    set(actor, "texture", "fx/sheet.png");
    LogCapture log;
    set(actor, c.name, c.value);
    EXPECT_TRUE(log.contains(c.message)) << log.debugger();
    // An empty value is refused outright and the earlier id stays. An id that cannot be found is
    // stored all the same: after "fx/none.png" the texture id reads "fx/none.png", no longer
    // "fx/sheet.png".
    const bool empty = c.value[0] == '\0';
    const std::string kept = std::string(c.name) == "resource" ? utf8(actor.getParamResourceId()) : utf8(actor.getTextureId());
    EXPECT_EQ(kept, empty ? (std::string(c.name) == "resource" ? "fx/spark.psi" : "fx/sheet.png") : c.value);
    if (std::string(c.name) == "texture") {
      // The texture follows the same split: an empty value keeps the old one, while a failed
      // lookup leaves the actor with none, even though its id was stored.
      EXPECT_EQ(actor.getTexture() != nullptr, empty);
    }
  }
}

TEST_F(UIActorEffectTest, EachFrameTheEffectTakesTheActorsTransform) {
  UIActorEffect* actor = effect({{"position", "100,50"}, {"translate", "10,5"}, {"scale", "2,3"},
                                 {"rotate", "90"}, {"color", "10,20,30,40"}});
  layer.addActor(actor, TavWString("fx"));
  // A step of zero time is enough to hand the transform on. Position and translation are added,
  // 100 + 10 and 50 + 5, and the 90 degrees become pi / 2 radians.
  actor->update(0.0f);
  GxActor2DEffect* gx = actor->getEffect();
  EXPECT_EQ(gx->getPosition().x, 110.0f);
  EXPECT_EQ(gx->getPosition().y, 55.0f);
  EXPECT_EQ(gx->getScale().x, 2.0f);
  EXPECT_EQ(gx->getScale().y, 3.0f);
  EXPECT_NEAR(gx->getRotation(), 1.5707964f, 1e-6f);
  EXPECT_EQ(gx->getColor(), TavColour(10, 20, 30, 40));
  EXPECT_EQ(actor->getGxActor2D(), gx);
  // Visibility does not wait for the next update; it reaches the effect at once.
  actor->setVisible(false);
  EXPECT_FALSE(gx->isVisible());
}

// The effect is reachable both through its UI actor and through the layer's 2D list. Stepped by
// both, it would hold 20 particles after half a second instead of 10.
TEST_F(UIActorEffectTest, ALayerUpdateStepsTheParticlesOnce) {
  UIActorEffect* actor = effect({{"resource", "fx/spark.psi"}, {"texture", "fx/sheet.png"}, {"rows", "4"},
                                 {"cols", "2"}, {"position", "300,200"}});
  layer.addActor(actor, TavWString("fx"));
  layer.setActive(true);
  layer.update(0.5f);
  EXPECT_EQ(emitterOf(actor)->getParticleCount(), 10);  // 20 a second
  EXPECT_TRUE(actor->isPointInside(300.0f, 200.0f));
}

TEST_F(UIActorEffectTest, RestartRunsTheEmitterAgainAndDoesNothingWithoutOne) {
  // With a resource but no texture or grid the effect has no emitter, so the command must cope
  // with finding none and must not create one.
  UIActorEffect* idle = effect({{"resource", "fx/spark.psi"}});
  layer.addActor(idle, TavWString("idle"));
  UICommand restart;
  restart.m_command = TavWString("restart");
  idle->handleUICommand(&restart);
  EXPECT_EQ(emitterOf(idle), nullptr);
  EXPECT_FALSE(idle->isPointInside(0.0f, 0.0f));

  UIActorEffect* actor = effect({{"resource", "fx/finite.psi"}, {"texture", "fx/sheet.png"}, {"rows", "4"},
                                 {"cols", "2"}, {"position", "300,200"}});
  layer.addActor(actor, TavWString("fx"));
  // One second runs well past the 0.2 seconds of emission, which leaves the emitter stopped.
  actor->update(1.0f);
  EXPECT_TRUE(actor->getEffect()->getParticleSystem()->isStopped());  // its 0.2 seconds are over
  actor->handleUICommand(&restart);
  EXPECT_FALSE(actor->getEffect()->getParticleSystem()->isStopped());
  // One aimed at another actor restarts only that one.
  actor->update(1.0f);
  // The update before this has stopped the emitter again, so finding it still stopped afterwards
  // shows that the command was not taken.
  restart.m_target = TavWString("idle");
  actor->handleUICommand(&restart);
  EXPECT_TRUE(actor->getEffect()->getParticleSystem()->isStopped());
}

TEST_F(UIActorEffectTest, ReattachingSetsTheEffectUpAgainFromTheStart) {
  UIActorEffect* actor = effect({{"resource", "fx/spark.psi"}, {"texture", "fx/sheet.png"}, {"rows", "4"},
                                 {"cols", "2"}, {"position", "300,200"}});
  layer.addActor(actor, TavWString("fx"));
  actor->update(0.5f);
  EXPECT_EQ(emitterOf(actor)->getParticleCount(), 10);
  // Removing the actor does not destroy it: the test goes on using the pointer and gives it to a
  // second layer.
  ASSERT_TRUE(layer.removeActor(actor));
  EXPECT_EQ(actor->getLayer(), nullptr);
  EXPECT_FALSE(listed(layer, actor));  // it left with the actor
  UILayer other;
  other.addActor(actor, TavWString("fx"));
  EXPECT_TRUE(listed(other, actor));
  // The 10 particles from the first layer are gone, since joining a layer builds the effect anew.
  // The next 0.1 seconds then emit 20 x 0.1 = 2.
  EXPECT_EQ(emitterOf(actor)->getParticleCount(), 0);
  actor->update(0.1f);
  EXPECT_EQ(emitterOf(actor)->getParticleCount(), 2);
}

TEST_F(UIActorEffectTest, LoadFromResourceAppliesTheElementsAttributes) {
  addXml("fx/effects.xml",
         "<TAV><Effects><GxActor2DEffect resource=\"fx/spark.psi\" texture=\"fx/sheet.png\" rows=\"4\" cols=\"2\""
         " fps=\"15\" position=\"40,60\"/></Effects></TAV>");
  addXml("fx/empty.xml", "<TAV><Other/></TAV>");
  // This actor joins no layer in the whole test: loadFromResource sets the effect up by itself
  // once the attributes are applied.
  UIActorEffect actor;
  {
    LogCapture log;
    EXPECT_FALSE(actor.loadFromResource(TavWString("fx/missing.xml")));
    EXPECT_TRUE(log.contains("ERROR: Can't find resource specified fx/missing.xml"));
  }
  {
    LogCapture log;
    EXPECT_FALSE(actor.loadFromResource(TavWString("fx/empty.xml")));
    EXPECT_TRUE(log.contains("ERROR: Can't find element <GxActor2DEffect>"));
  }
  // Both failed loads returned false and left the effect as it was, not set up.
  EXPECT_EQ(emitterOf(&actor), nullptr);
  ASSERT_TRUE(actor.loadFromResource(TavWString("fx/effects.xml")));
  EXPECT_EQ(actor.getRows(), 4);
  EXPECT_EQ(actor.getCols(), 2);
  EXPECT_EQ(actor.getFps(), 15);
  EXPECT_EQ(actor.getUIPosition().x, 40.0f);
  ASSERT_NE(emitterOf(&actor), nullptr);
  EXPECT_EQ(actor.getEffect()->getParticleSystem()->getSheet()->getFrameCount(), 8);
}

TEST_F(UIActorEffectTest, TheWriterAddsTheEffectsAttributes) {
  UIActorEffect actor;
  actor.setId(TavWString("sparks"));
  {
    // With nothing set, the writer leaves the effect's own attributes out instead of writing empty
    // or zero ones.
    XmlTreeWriter writer;
    actor.writeXml(writer);
    const std::string text = writer.text();
    EXPECT_NE(text.find("<UIActor class=\"UIActorEffect\" id=\"sparks\""), std::string::npos) << text;
    EXPECT_EQ(text.find("rows="), std::string::npos) << text;
    EXPECT_EQ(text.find("resource="), std::string::npos) << text;
  }
  set(actor, "resource", "fx/spark.psi");
  set(actor, "texture", "fx/sheet.png");
  set(actor, "rows", "4");
  set(actor, "cols", "2");
  set(actor, "fps", "0");
  XmlTreeWriter writer;
  actor.writeXml(writer);
  const std::string text = writer.text();
  // Searched as one string, so the order of the four attributes is checked along with their
  // values.
  EXPECT_NE(text.find("resource=\"fx/spark.psi\" texture=\"fx/sheet.png\" rows=\"4\" cols=\"2\""), std::string::npos)
      << text;
  // A rate of 0 is left out even though it was set explicitly.
  EXPECT_EQ(text.find("fps="), std::string::npos) << text;
  EXPECT_TRUE(writer.balanced());
}

}  // namespace

namespace {

// Both actor kinds come from the class factory by name and from UI XML by "class"; a null
// attribute fails each one's assertion.
TEST_F(UIActorEffectTest, TheKindsAreMadeByNameAndFromXml) {
  // The registry lasts for the whole process and another test may have filled it already;
  // "UILayer" is looked up as the sign that the UI classes are registered.
  if (!FactoryManager::getInstance()->isRegistered(hashString("UILayer"))) registerUIClasses();
  const struct {
    const char* name;
    int32_t type;
    const char* assertion;
  } kinds[] = {{"UIActorEffect", UIActor::kTypeEffect, "NULL pointer passet to UIActorEffect::setAttribute"},
               {"UIActorMovie", UIActor::kTypeMovie, "NULL pointer passet to UIActorMovie::setAttribute"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TavObject* object = FactoryManager::getInstance()->create(hashString(kind.name));
    // The factory returns the base object type. The cast gives null both for a failed creation and
    // for a class that is not a UI actor, so one check covers the two.
    UIActor* actor = dynamic_cast<UIActor*>(object);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getUIActorType(), kind.type);
    EXPECT_EQ(std::string(actor->getClassName()), kind.name);
    // The class id is the hash of the class name, the same key the factory was asked with.
    EXPECT_EQ(actor->getClassID(), hashString(kind.name));
    {
      AssertCapture asserts;
      EXPECT_FALSE(actor->setAttribute(nullptr));
      EXPECT_TRUE(asserts.saw(kind.assertion)) << asserts.last();
    }
    // No layer has taken this actor, so the test deletes it.
    delete actor;
  }

  addXml("fx/screen.xml",
         "<TAV><UIManager id=\"screen\" initLayer=\"main\"><UILayer id=\"main\">"
         "<UIActor id=\"sparks\" class=\"UIActorEffect\" resource=\"fx/spark.psi\" texture=\"fx/sheet.png\""
         " rows=\"4\" cols=\"2\" fps=\"10\"/>"
         "<UIActor id=\"film\" class=\"UIActorMovie\" resource=\"Movies/intro.m4v\"/>"
         "</UILayer></UIManager></TAV>");
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString("fx/screen.xml")));
  ASSERT_NE(xml, nullptr);
  // A local, so the manager is destroyed before TearDown unloads the "fx/" resources.
  UIManager manager;
  UILoader::load(xml, xml->getElement(TavWString("UIManager"), TavWString("screen")), &manager);
  // Loading the XML gives the manager an entry for the layer; the layer behind it is used after
  // loadLayer has succeeded.
  UILayerPtr* entry = manager.findLayerPtr(TavWString("main"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(manager.loadLayer(entry));
  UIActorEffect* sparks = dynamic_cast<UIActorEffect*>(entry->m_pLayer->findActor(TavWString("sparks")));
  ASSERT_NE(sparks, nullptr);
  EXPECT_NE(emitterOf(sparks), nullptr);  // set up when it joined the layer
  UIActorMovie* film = dynamic_cast<UIActorMovie*>(entry->m_pLayer->findActor(TavWString("film")));
  ASSERT_NE(film, nullptr);
  // No movie is added under this id, so the check is that the file name arrives as written, not
  // that anything plays.
  EXPECT_EQ(utf8(film->getMovieActor()->getMovieFile()), "Movies/intro.m4v");
}

}  // namespace
