// The 3D actor loader: caching with inheritance (cycles cut), holders and their overrides, the
// main holders, models with animations and blends, bodies on joints, class checks, constants and
// control geometry.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/files/CommonModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBiped.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene/loaders/XMLActorLoader.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneModels.h"
#include "tests/scene/SceneResourceSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/scene/TestSceneHost.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// The physics and model descriptions the scene actors below share.
const char* const kParts = R"(
  <PhysicsActor id="ball" type="Sphere" radius="0.5" mass="2" position="0,1,0"/>
  <PhysicsActor id="crate" type="Cube" mass="1" min="-1,-1,-1" max="1,1,1"/>
  <GxActor id="walker" file="Scene/hero.gx3d" model="Hero" inheritFrom="mover">
    <Animation id="walk" resname="walk_res" type="character" repeat="inf"/>
    <Animation id="wave" type="visibility"/>
    <AnimationBlend from="walk" to="run" blendAnim="walk2run" startFrame="3" blendDur="0.25"/>
  </GxActor>
  <GxActor id="mover" file="Scene/hero.gx3d" model="Base">
    <Animation id="run" type="character" minFrame="2"/>
    <Animation id="walk" type="shape"/>
    <AnimationBlend from="run" to="walk"/>
  </GxActor>
  <GxActor id="spark" type="effect" resname="sparks" duration="2"/>
  <GxActor id="fileless"/>
  <GxActor id="lost" file="Scene/missing.gx3d"/>
  <GxActor id="notAModel" file="Scene/parts.xml"/>
  <GxActor id="loopA" file="Scene/hero.gx3d" inheritFrom="loopB"><Animation id="a" type="shape"/></GxActor>
  <GxActor id="loopB" file="Scene/hero.gx3d" inheritFrom="loopA"><Animation id="b" type="shape"/></GxActor>
)";

// Resources are placed in the manager from memory, so most tests need no files. What the loader
// makes goes into the fixture's layer and physics world through the host, where the tests can
// count it.
class ActorLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ensureResourceModules();
    manager = ResourceManager::getInstance();
    initSceneModule();
    initCommonModule();
    add("Scene/hero.gx3d", "model bytes");
    add("Scene/parts.xml", std::string("<TAV>") + kParts + "</TAV>");
    // The host is how the loader reaches the layer for its models and the world for its bodies;
    // both must be set before the first load.
    host.layer = &layer;
    host.world = world.get();
  }
  // The actors are locals of the tests and have gone by now, so nothing made from the resources is
  // left when these are unloaded.
  void TearDown() override {
    shutdownCommonModule();
    shutdownSceneModule();
    manager->unloadResourceLevel(0, false);
  }
  // Copies the text with its closing zero, hence the size + 1, so the data can be read as a C
  // string. The buffer is handed to the manager and is not freed here.
  void add(const char* resID, const std::string& text) {
    void* data = allocateResourceBuffer(text.size() + 1);
    std::memcpy(data, text.c_str(), text.size() + 1);
    manager->assignData(TavWString(resID), data, text.size() + 1);
  }
  // A state document of the shared parts and the given scene actors; its "SceneActor" of id.
  XmlResource* document(const std::string& actors) {
    // The previous state document has to go first, because every call uses the same name. Elements
    // and resources from an earlier call should not be used after this one.
    manager->unloadResource(TavWString("Scene/state.xml"));
    // The include makes the shared parts available, so a scene actor can name "walker" or "ball"
    // without defining it.
    add("Scene/state.xml", std::string("<TAV><Include file=\"Scene/parts.xml\"/>") + actors + "</TAV>");
    return dynamic_cast<XmlResource*>(manager->getResource(TavWString("Scene/state.xml")));
  }
  // Builds the state document and loads the one scene actor with this id. The result is null when
  // the document can't be made or the loader refuses the actor, so tests check it before use.
  std::unique_ptr<ActorBase> load(const std::string& actors, const char* id) {
    XmlResource* xml = document(actors);
    if (!xml) return nullptr;
    TiXmlElement* element = xml->getElement(TavWString("SceneActor"), TavWString(id));
    EXPECT_NE(element, nullptr) << id;
    return std::unique_ptr<ActorBase>(loadSceneActor(xml, element, &host));
  }
  // Joins the holders' names with a space after each. They come in the order of the map and not in
  // that of loading, so expected strings must follow the map.
  static std::string holderNames(ActorBase& actor) {
    std::string names;
    for (auto* n = actor.getGraphicsActors().begin(); n != actor.getGraphicsActors().end();
         n = actor.getGraphicsActors().next(n))
      names += std::string(TavWStringToChar(n->key).c_str()) + " ";
    return names;
  }

  ModelModule models;
  LogCapture log;
  ResourceManager* manager = nullptr;
  GxLayer3D layer{false, false};
  physics_test::WorldHolder world;
  // Declared last and so destroyed first: the host holds pointers to the layer and the world above
  // it.
  TestSceneHost host;
};

// Works in two stages. Caching gathers the holders of B and of its parent A without removing
// repeats; creating the actor then settles which of two equal ids counts.
TEST_F(ActorLoaderTest, InheritedHoldersComeAfterTheirOwnAndSameIdsAreOverridden) {
  XmlResource* xml = document(R"(
    <SceneActor id="A"><SceneGxActor id="look" actor="spark"/><SceneGxActor id="extra" actor="spark"/>
      <ScenePhysicsActor id="body" actor="crate"/></SceneActor>
    <SceneActor id="B" inheritFrom="A"><SceneGxActor id="look" actor="walker"/>
      <ScenePhysicsActor id="body" actor="ball"/></SceneActor>)");
  ASSERT_NE(xml, nullptr);
  FastSpawnInfo info;
  cacheSceneActor(xml, xml->getElement(TavWString("SceneActor"), TavWString("B")), &info);
  // B's own "look" comes first, followed by A's "look" and "extra", which makes three. The
  // overridden "look" is still in the list at this stage.
  ASSERT_EQ(info.graphics.size(), 3u);
  EXPECT_STREQ(info.graphics[0].gxActor->Attribute("id"), "walker");
  EXPECT_STREQ(info.graphics[1].gxActor->Attribute("id"), "spark");
  // The graphics part has its own line of inheritance, separate from that of the scene actor:
  // "walker" inherits from "mover".
  ASSERT_EQ(info.graphics[0].ancestors.size(), 1u);
  EXPECT_STREQ(info.graphics[0].ancestors[0]->Attribute("id"), "mover");
  ASSERT_EQ(info.physics.size(), 2u);
  EXPECT_STREQ(info.physics[0].physicsActor->Attribute("id"), "ball");

  std::unique_ptr<ActorBase> actor(createSceneActor(info.sceneActor, &info, &host));
  ASSERT_NE(actor, nullptr);
  // Three cached entries give two holders, because both "look" entries share one id.
  EXPECT_EQ(holderNames(*actor), "extra look ");
  ASSERT_NE(actor->findGxActor(TavWString("look")), nullptr);  // B's model, not A's effect
  EXPECT_STREQ(actor->findGxActor(TavWString("look"))->getName(), "walker");
  // This holder exists, as the names above show, but "spark" is an effect and so it has no model.
  EXPECT_EQ(actor->findGxActor(TavWString("extra")), nullptr);
  EXPECT_NEAR(actor->findPhysicsBody(TavWString("body"))->getMass(), 2.0f, 1e-5f);  // the ball
  // One body, not two: the crate that the ball overrides leaves nothing behind in the world.
  EXPECT_EQ(world->getActors().size(), 1u);
}

// The model takes its own animations first and then those of "mover". An id that is already there
// is kept, so the order decides which "walk" the model ends up with.
TEST_F(ActorLoaderTest, ModelGetsItsOwnThenItsInheritedAnimationsAndBlends) {
  std::unique_ptr<ActorBase> actor = load(R"(<SceneActor id="hero"><SceneGxActor id="skin" actor="walker"
      shadow="fall" visibility="hide" playBack="enable" maxChildren="3"/></SceneActor>)", "hero");
  ASSERT_NE(actor, nullptr);
  GxActor3DModel* model = actor->findGxActor(TavWString("skin"));
  ASSERT_NE(model, nullptr);
  const GxActor3DModel::AnimMap& anims = model->getAnimations();
  EXPECT_EQ(anims.count(), 3u);  // walk, wave, run; the inherited "walk" is skipped
  EXPECT_TRUE(log.contains("Duplicate animation id=\"walk\""));
  GxAnim* walk = model->getAnimation(TavWString("walk"));
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(static_cast<GxAnim3DModel*>(walk)->getType(), GxAnim3DModel::kTypeCharacter);  // its own, not "shape"
  // The word "inf" becomes a number so large that it stands for repeating without end.
  EXPECT_GT(walk->getRepeat(), 1e38f);
  // "walker" has no "run" of its own, so the start frame of 2 shows that the settings of an
  // inherited animation are read as well.
  EXPECT_FLOAT_EQ(model->getAnimation(TavWString("run"))->getMinFrameSet(), 2.0f);
  EXPECT_EQ(model->getShadowMode(), GxActor3D::kShadowFall);
  EXPECT_FALSE(model->isVisible());
  EXPECT_EQ(model->getMaxChildren(), 3);
  // No main holder is named, so the only graphics holder becomes the main one.
  EXPECT_EQ(actor->getMainGxActor(), model);  // the only holder
  // A blend is chosen by the change from one animation to the next, so "walk" has to be set before
  // "run" for the pair walk to run to match.
  model->setAnimation(TavWString("walk"));
  model->setAnimation(TavWString("run"));
  ASSERT_NE(model->getSelectedBlend(), nullptr);
  EXPECT_EQ(model->getSelectedBlend()->blendAnimation, TavWString("walk2run"));
  EXPECT_FLOAT_EQ(model->getSelectedBlend()->startFrame, 3.0f);
  EXPECT_FLOAT_EQ(model->getSelectedBlend()->blendDuration, 0.25f);
  // In the layer.
  EXPECT_TRUE(layer.getActors().find(model) != layer.getActors().end());
}

// A main holder is the one named by the attribute or, when there is no attribute, the only one of
// its kind. Graphics and physics are judged apart: two graphics holders give no main one, while
// the single body beside them still becomes main.
TEST_F(ActorLoaderTest, MainHoldersByNameOrTheOnlyOne) {
  struct Case {
    const char* actors;
    const char* mainGraphics;  // null: none
    const char* mainPhysics;
    // Null means that the case makes no claim about the log.
    const char* log;
  } cases[] = {
      {R"(<SceneActor id="x"><SceneGxActor id="a" actor="walker"/></SceneActor>)", "a", nullptr, nullptr},
      {R"(<SceneActor id="x"><SceneGxActor id="a" actor="walker"/><SceneGxActor id="b" actor="walker"/>
          <ScenePhysicsActor id="p" actor="ball"/></SceneActor>)",
       nullptr, "p", nullptr},
      {R"(<SceneActor id="x" mainGxActor="b" mainPhysicsActor="q"><SceneGxActor id="a" actor="walker"/>
          <SceneGxActor id="b" actor="walker"/><ScenePhysicsActor id="p" actor="ball"/>
          <ScenePhysicsActor id="q" actor="crate"/></SceneActor>)",
       "b", "q", nullptr},
      {R"(<SceneActor id="x" mainGxActor="zz" mainPhysicsActor="yy"><SceneGxActor id="a" actor="walker"/></SceneActor>)",
       nullptr, nullptr, "Unable to find requested main physics actor for hookup"},
  };
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor = load(c.actors, "x");
    ASSERT_NE(actor, nullptr);
    SCOPED_TRACE(c.actors);
    // In the last case the requested name does not exist and the answer is null, although there is
    // exactly one graphics holder. A wrong name does not fall back to the only one.
    EXPECT_EQ(actor->getMainGraphicsActor(),
              c.mainGraphics ? actor->findGraphicsActor(TavWString(c.mainGraphics)) : nullptr);
    EXPECT_EQ(actor->getMainPhysicsActor(), c.mainPhysics ? actor->findPhysicsActor(TavWString(c.mainPhysics)) : nullptr);
    if (c.log) {
      EXPECT_TRUE(log.contains(c.log));
    }
  }
}

// The attribute reads holder:joint, with an optional :x,y,z for the offset. A body whose
// attachment fails is still loaded, just not attached.
TEST_F(ActorLoaderTest, BodiesRideOnAModelJointAtTheirOffset) {
  struct Case {
    const char* attachedTo;
    bool attached;
    TavVector3D offset;
  } cases[] = {
      {"body:hand:0,1.5,0", true, TavVector3D(0, 1.5f, 0)},
      {"body:hand", true, TavVector3D()},
      {"body", false, TavVector3D()},             // no joint
      {"nobody:hand", false, TavVector3D()},      // no such holder
      {"fx:hand", false, TavVector3D()},          // a holder without a model
      {"body:hand:0 1.5 0", false, TavVector3D()},  // an offset without commas
  };
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor = load(std::string(R"(<SceneActor id="x" mainGxActor="body">
        <SceneGxActor id="body" actor="walker"/><SceneGxActor id="fx" actor="spark"/>
        <ScenePhysicsActor id="prop" actor="crate" attachedTo=")") + c.attachedTo + R"("/></SceneActor>)", "x");
    ASSERT_NE(actor, nullptr);
    SCOPED_TRACE(c.attachedTo);
    ScenePhysicsActor* prop = actor->findPhysicsActor(TavWString("prop"));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->isAttached(), c.attached);
    // The holder and its body must agree, both when the attachment worked and when it failed.
    EXPECT_EQ(prop->getPhysicsActor()->isAttached(), c.attached);
    if (c.attached) {
      EXPECT_EQ(prop->getAttachModel(), actor->findGxActor(TavWString("body")));
      // The joint is not found and is kept as -1, yet the body still counts as attached to the
      // model.
      EXPECT_EQ(prop->getAttachJoint(), -1);  // this platform's models have no joints
      // The tolerance is zero because these numbers have an exact float form. Without a third part
      // the offset is zero.
      EXPECT_VEC3_NEAR(c.offset, prop->getAttachOffset(), 0.0f);
    } else {
      EXPECT_TRUE(log.contains("[RV] ERROR: Unable to attach physics actor to requested graphics actor"));
    }
  }
  // The log was cleared at the start of each round, so this message belongs to the last case, the
  // offset written with spaces.
  EXPECT_TRUE(log.contains("invalid XML actor file"));
}

TEST_F(ActorLoaderTest, OffsetsNeedTwoCommas) {
  struct Case {
    const char* text;
    bool good;
    TavVector3D offset;
  } cases[] = {
      {"0,1.5,0", true, TavVector3D(0, 1.5f, 0)},
      {"-1,2,3:more", true, TavVector3D(-1, 2, 3)},
      {"1,2", false, TavVector3D()},
      {"1,2:3,4", false, TavVector3D()},  // the second comma lies past the ":"
      {"", false, TavVector3D()},
  };
  for (const Case& c : cases) {
    // Starts with values that no case expects, so a failed parse has to set the offset to zero and
    // can't just leave it as it was.
    TavVector3D offset(9, 9, 9);
    // Reading ends at the next colon: "-1,2,3:more" is good, while "1,2:3,4" has only one comma
    // before its colon and fails.
    EXPECT_EQ(parseAttachOffset(c.text, offset), c.good) << c.text;
    SCOPED_TRACE(c.text);
    EXPECT_VEC3_NEAR(c.offset, offset, 0.0f);
  }
}

// Covers an actor that is not a model, a missing file name, a file that is not loaded, a resource
// of the wrong type and an id that does not exist.
TEST_F(ActorLoaderTest, ModelsThatCannotBeMadeAreLoggedAndTheHolderStays) {
  struct Case {
    const char* actor;
    const char* log;
  } cases[] = {
      {"spark", "WARNING : Unable to create the GxActor3D object for <GxActor id=\"spark\">"},
      {"fileless", "WARNING : No file specified for <GxActor type=\"model\">"},
      {"lost", "ERROR : Can not find the resource for <GxActor type=\"model\" file=\"Scene/missing.gx3d\""},
      {"notAModel", "is not a 3D model"},
      {"nothing", "WARNING : Can not find <GxActor id=\"nothing\">"},
  };
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor =
        load(std::string(R"(<SceneActor id="x"><SceneGxActor id="look" actor=")") + c.actor + R"("/></SceneActor>)", "x");
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(log.contains(c.log)) << c.actor;
    // The holder is there with no model in it, so code that finds a holder must still check the
    // model for null.
    ASSERT_NE(actor->findGraphicsActor(TavWString("look")), nullptr) << c.actor;
    EXPECT_EQ(actor->findGxActor(TavWString("look")), nullptr) << c.actor;
  }
}

// Each case fails for another reason: the target has no model, the joint is not found, or the
// attribute names neither a joint nor a known holder. The load goes on in all three.
TEST_F(ActorLoaderTest, GraphicsAttachmentsAreLoggedNotHalted) {
  struct Case {
    const char* attachedTo;
    const char* log;
  } cases[] = {
      {"fx:hand", "ERROR: Can't attach to a NULL GxActor"},
      {"base:hand", "Unable to attach walker to base:hand"},  // this platform's models have no joints
      {"gone", "Unable to attach walker to gone"},
  };
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor = load(std::string(R"(<SceneActor id="x"><SceneGxActor id="base" actor="walker"/>
        <SceneGxActor id="fx" actor="spark"/><SceneGxActor id="hat" actor="walker" attachedTo=")") +
                                                c.attachedTo + R"("/></SceneActor>)",
                                            "x");
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(log.contains(c.log)) << c.attachedTo;
    // The hat keeps its model although it could not be attached.
    EXPECT_NE(actor->findGxActor(TavWString("hat")), nullptr);
  }
}

// The class must be known and must also be an actor. When it is refused, the result is null and
// nothing may remain of the parts described in the element.
TEST_F(ActorLoaderTest, ClassesMustBeActors) {
  struct Case {
    const char* className;
    bool made;
    const char* kind;
  } cases[] = {
      {"ActorBiped", true, "ActorBiped"},
      {"ActorScript", true, "ActorScript"},
      {"NoSuchActor", false, nullptr},
      {"CameraFollow", false, nullptr},
      {"ControllerBiped", false, nullptr},
  };
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor = load(std::string(R"(<SceneActor id="x" class=")") + c.className +
                                                R"("><ScenePhysicsActor id="p" actor="ball"/></SceneActor>)",
                                            "x");
    EXPECT_EQ(actor != nullptr, c.made) << c.className;
    // The actor of the round before was destroyed at the end of the loop body and took its body
    // with it, so a good case counts 1 and not a growing number.
    EXPECT_EQ(world->getActors().size(), c.made ? 1u : 0u) << c.className;  // no body left behind
    if (actor) {
      EXPECT_STREQ(actor->getClassName(), c.kind);
    } else {
      EXPECT_TRUE(log.contains("ERROR, unable to instantiate class")) << c.className;
    }
  }
}

// Two circles at once: scene actors A and B inherit from each other, and so do the graphics actors
// loopA and loopB. Each is followed until it comes back to its start, then logged and cut.
TEST_F(ActorLoaderTest, CircularInheritanceIsCut) {
  std::unique_ptr<ActorBase> actor = load(R"(
    <SceneActor id="A" inheritFrom="B"><SceneGxActor id="a" actor="loopA"/></SceneActor>
    <SceneActor id="B" inheritFrom="A"><SceneGxActor id="b" actor="walker"/></SceneActor>)",
                                          "A");
  ASSERT_NE(actor, nullptr);
  // A's own holder and the one from B are both there, so the cut removes only the repetition and
  // not the inheritance.
  EXPECT_EQ(holderNames(*actor), "a b ");
  EXPECT_TRUE(log.contains("<SceneActor id=\"A\"> inherits from itself"));
  EXPECT_TRUE(log.contains("<GxActor id=\"loopA\"> inherits from itself"));
  GxActor3DModel* model = actor->findGxActor(TavWString("a"));
  ASSERT_NE(model, nullptr);
  // Animation "a" is loopA's own and "b" comes from loopB; returning to loopA adds nothing more.
  EXPECT_EQ(model->getAnimations().count(), 2u);
}

// An empty name is treated as a name that matches nothing, so the actor is loaded without a
// parent, a model or a body.
TEST_F(ActorLoaderTest, EmptyNamesFindNothing) {
  std::unique_ptr<ActorBase> actor = load(R"(
    <SceneActor id="x" inheritFrom=""><SceneGxActor id="g" actor=""/><ScenePhysicsActor id="p" actor=""/></SceneActor>)",
                                          "x");
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->findGxActor(TavWString("g")), nullptr);
  // Here the physics holder itself is missing. This differs from graphics, where the holder stays
  // even though its description can't be found.
  EXPECT_EQ(actor->findPhysicsActor(TavWString("p")), nullptr);
  EXPECT_TRUE(log.contains("WARNING : Can not find physicsActor: "));
}

TEST_F(ActorLoaderTest, ConstantsKeepTheirFirstValue) {
  TiXmlDocument doc;
  doc.Parse(R"(<Design><Constant id="speed" value="3.5"/><Constant id="speed" value="9"/>
    <Constant id="name"/><Constant value="7"/></Design>)");
  ActorBase actor;
  for (const TiXmlElement* c = doc.RootElement()->FirstChildElement("Constant"); c; c = c->NextSiblingElement("Constant"))
    loadConstant(c, &actor);
  ASSERT_TRUE(actor.hasConstant(TavWString("speed")));
  // The second "speed", with the value 9, does not replace the first.
  EXPECT_FLOAT_EQ(actor.getConstant(TavWString("speed"))->toFloat(), 3.5f);
  // An id without a value stores nothing, so a constant that exists also has a value.
  EXPECT_FALSE(actor.hasConstant(TavWString("name")));
}

TEST_F(ActorLoaderTest, ControlGeometryPointsAndPaths) {
  TiXmlDocument doc;
  doc.Parse(R"(<ControlGeometries>
    <ControlGeometry id="door" type="Point" x="1" y="2.5" z="-3"/>
    <ControlGeometry id="loop" type="Path" repeat="yes" runSpeed="4" x="9">
      <Point x="0" y="0" z="0"/><Point x="1" y="0" z="1"/></ControlGeometry>
    <ControlGeometry id="once" type="Path" repeat="Yes"><Point x="5"/></ControlGeometry>
    <ControlGeometry id="bare" type="Path"><Point x="2"/></ControlGeometry>
    <ControlGeometry id="untyped" x="1"/>
    <ControlGeometry id="area" type="Box"/>
    <ControlGeometry id="door" type="Path" repeat="yes"/>
  </ControlGeometries>)");
  ActorBase actor;
  for (const TiXmlElement* g = doc.RootElement()->FirstChildElement(); g; g = g->NextSiblingElement())
    loadControlGeometry(g, &actor);
  ASSERT_NE(actor.getControlPoint(TavWString("door")), nullptr);  // the first "door" stays
  EXPECT_VEC3_NEAR(TavVector3D(1, 2.5f, -3), actor.getControlPoint(TavWString("door"))->m_vPosition, 0.0f);
  const ControlPath* loop = actor.getControlPath(TavWString("loop"));
  ASSERT_NE(loop, nullptr);
  // Only the exact word "yes" turns repeating on; the path "once" says "Yes" and does not repeat.
  EXPECT_TRUE(loop->m_bRepeat);
  EXPECT_FLOAT_EQ(loop->m_fRunSpeed, 4.0f);
  // The points are the children of the path element, and both of them are counted.
  EXPECT_EQ(loop->getPointCount(), 2u);
  EXPECT_FALSE(actor.getControlPath(TavWString("once"))->m_bRepeat);
  ASSERT_NE(actor.getControlPath(TavWString("bare")), nullptr);  // logged, loaded without repeat
  EXPECT_FALSE(actor.getControlPath(TavWString("bare"))->m_bRepeat);
  EXPECT_FALSE(actor.hasControlGeometry(TavWString("untyped")));
  // A type that is neither a point nor a path stores nothing under its id.
  EXPECT_FALSE(actor.hasControlGeometry(TavWString("area")));
  EXPECT_TRUE(log.contains("<ControlGeometry id=\"untyped\"> has no type"));
  EXPECT_TRUE(log.contains("<ControlGeometry id=\"bare\" type=\"Path\"> has no repeat"));
}

// Runs the real sample data through the loader, so a change to the loader or to the data that no
// longer fits the other shows up here.
TEST_F(ActorLoaderTest, TheSampleSceneActorsLoadWithoutAComplaint) {
  std::ifstream in(TAV_SOURCE_DIR "/data/Scene/Actors.xml", std::ios::binary);
  // The file is read from the source tree but handed to the manager from memory, like the texts of
  // the other tests.
  add("Scene/Actors.xml", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  XmlResource* xml = dynamic_cast<XmlResource*>(manager->getResource(TavWString("Scene/Actors.xml")));
  ASSERT_NE(xml, nullptr);
  struct Case {
    const char* id;
    const char* className;
    // Includes the animations that the model inherits, since the count is taken from the finished
    // model.
    uint32_t animations;  // of the main model
  } cases[] = {{"Hero", "ActorBiped", 3}, {"Signpost", "ActorScript", 1}, {"Crate", "ActorBase", 1},
               {"PaintedCrate", "ActorBase", 2}};
  for (const Case& c : cases) {
    log.clear();
    std::unique_ptr<ActorBase> actor(
        loadSceneActor(xml, xml->getElement(TavWString("SceneActor"), TavWString(c.id)), &host));
    ASSERT_NE(actor, nullptr) << c.id;
    EXPECT_STREQ(actor->getClassName(), c.className);
    ASSERT_NE(actor->getMainGxActor(), nullptr) << c.id;
    EXPECT_EQ(actor->getMainGxActor()->getAnimations().count(), c.animations) << c.id;
    // Cleared for every actor, so a message found here belongs to the actor named by the id.
    EXPECT_FALSE(log.contains("ERROR")) << c.id << log.debugger();
    EXPECT_FALSE(log.contains("WARNING")) << c.id << log.debugger();
  }
  // Loaded once more, because the actors made in the loop are already destroyed.
  std::unique_ptr<ActorBase> hero(loadSceneActor(xml, xml->getElement(TavWString("SceneActor"), TavWString("Hero")), &host));
  ASSERT_NE(hero->getMainPhysicsBody(), nullptr);
  EXPECT_NEAR(hero->getMainPhysicsBody()->getMass(), 70.0f, 1e-3f);
  // The main graphics holder has been linked to the main body, although the test made no call to
  // connect them.
  EXPECT_EQ(hero->getMainGraphicsActor()->getPhysicsActor(), hero->getMainPhysicsBody());
}

}  // namespace
