// The state XML loader and the delayed actors it lists: layers, actors and 2D actors, delayed
// actors with their spawn distances and positions, cameras by class, then the streaming of the
// delayed actors by distance and budget.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/files/CommonModule.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/cameras/CameraFollow.h"
#include "engine/scene/state/XMLStateGameBaseLoader.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/scene/SceneModels.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/scene/state/StateGameTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

using namespace state_test;

namespace {

// Every load() puts new text under this one id, so a state reads the text that was assigned just
// before it was built.
const char* const kStateXml = "Scene/LoaderTest.xml";

// Scene actors, state actors and delayed actors around the point "home" of each.
const char* const kDocument = R"(
  <PhysicsActor id="ball" type="Sphere" radius="0.5" mass="1"/>
  <SceneActor id="Ball"><ScenePhysicsActor id="body" actor="ball"/></SceneActor>
  <SceneActor2D id="Label"><GxActor2DText id="text" text="Hi"/></SceneActor2D>
  <State shadow="enable" DOF="disable">
    <GxLayer2D id="Back"/><GxLayer2D id="Front"/><GxLayer2D id="Back"/><GxLayer2D/>
  </State>
  <Actors>
    <StateActor id="Player" SceneActor="Ball" behavior="walk" position="start">
      <ControlGeometries><ControlGeometry id="start" type="Point" x="1" y="2" z="3"/></ControlGeometries>
      <Design><Constant id="speed" value="4"/></Design>
    </StateActor>
    <StateActor id="OnPath" SceneActor="Ball" position="route" visibility="hidden">
      <ControlGeometries><ControlGeometry id="route" type="Path" x="7" y="8" z="9">
        <Point x="1" y="0" z="0"/><Point x="2" y="0" z="0"/></ControlGeometry></ControlGeometries>
    </StateActor>
    <StateActor id="Player" SceneActor="Ball"/>
    <StateActor id="NoScene" SceneActor="Missing"/>
    <StateActor SceneActor="Ball"/>
    <StateActor2D id="Title" SceneActor2D="Label" layer="Front" behavior="blink"/>
    <StateActor2D id="Lost" SceneActor2D="Label" layer="Nowhere"/>
  </Actors>
  <DelayedActors>
    <StateActor id="OakTree7" SceneActor="Ball"/>
    <StateActor id="Rock" SceneActor="Ball"/>
    <StateActor id="TallRock" SceneActor="Ball"/>
    <StateActor id="Bush" SceneActor="Ball" spawnDist="500"/>
    <StateActor id="Marked" SceneActor="Ball" position="route">
      <ControlGeometries><ControlGeometry id="route" type="Path" x="7" y="8" z="9">
        <Point x="1" y="0" z="0"/><Point x="2" y="0" z="0"/></ControlGeometry></ControlGeometries>
    </StateActor>
    <StateActor id="Player" SceneActor="Ball"/>
  </DelayedActors>
  <Scene file="Scene/loader_scene.gx3d">
    <Camera class="CameraFollow" id="Follow" follow="Player"/>
    <Camera class="NoSuchCamera" id="Plain" fov="45"/>
    <Camera class="ActorBase" id="NotACamera"/>
    <Camera id="NoClass"/>
    <Camera class="CameraBase" id="Follow"/>
    <Light id="Sun"/>
    <SceneAnim id="Spin" resname="spin" repeat="inf"/>
  </Scene>
)";

// The fixture starts the scene and common modules on top of the game-state fixture and lets each
// test build a GameState from XML text. Tests that only inspect loading or streaming keep the
// state in a unique_ptr and call its methods directly; tests that need the kernel push it and run
// frames.
class StateLoaderTest : public GameStateTest {
protected:
  // The base fixture is set up first and torn down last, and the two modules are shut down in the
  // reverse of the order they were started in.
  void SetUp() override {
    GameStateTest::SetUp();
    initSceneModule();
    initCommonModule();
    // Documents with a Scene element need data under this id. The row "scene without resource"
    // below names a file that has none, and there the cameras are dropped.
    assign("Scene/loader_scene.gx3d", "scene bytes");
  }
  void TearDown() override {
    shutdownCommonModule();
    shutdownSceneModule();
    unassign(kStateXml);
    unassign("Scene/loader_scene.gx3d");
    GameStateTest::TearDown();
  }
  // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives both
  // modules.
  scene_test::ModelModule models;
  // Reading happens in the GameState constructor, so the XML has to be assigned first. The caller
  // takes ownership of the returned pointer, through a unique_ptr or push(); "game" is just a
  // second pointer to the same state and must not be used once that owner has deleted it.
  GameState* load(const std::string& body) {
    assign(kStateXml, body);
    game = new GameState(kStateXml);
    return game;
  }
};

}  // namespace

// The state is never pushed or updated here, so everything checked is the work of its constructor.
// The document mixes valid entries with duplicates, missing ids and unknown references, and the
// counts prove that a bad entry is dropped without stopping the ones after it.
TEST_F(StateLoaderTest, LoadsLayersActorsDelayedActorsAndCameras) {
  // Capturing has to begin before load(), because the messages are written while the state is
  // constructed. "log" refers into this object, so the object must live as long as the log is
  // read.
  AssertCapture asserts;
  const LogCapture& log = asserts.log();
  std::unique_ptr<GameState> state(load(kDocument));
  EXPECT_FALSE(asserts.any());

  // Layers: two, the duplicate and the id-less one logged; the 3D layer takes the options.
  EXPECT_EQ(2u, state->getLayers2D().size());
  EXPECT_TRUE(log.contains("ERROR: Duplicate id: <Layer2D id =\"Back\" ...> already exists, skipping..."));
  EXPECT_TRUE(log.contains("ERROR: No id specified for Layer, skipping..."));
  // The two options come from the State element: shadow="enable" switches shadows on,
  // DOF="disable" leaves depth of field off.
  EXPECT_TRUE(state->getLayer3D()->hasShadows());
  EXPECT_FALSE(state->getLayer3D()->hasDepthOfField());

  // Actors: placed from their control point, with behaviour and constants.
  ActorBase* player = state->findActor(TavWString("Player"));
  ASSERT_NE(nullptr, player);
  EXPECT_STREQ("walk", player->getBehavior());
  EXPECT_TRUE(player->hasConstant(TavWString("speed")));
  // position="start" is looked up among the actor's own ControlGeometries; the Point with x 1, y
  // 2, z 3 gives the place.
  EXPECT_VEC3_NEAR(TavVector3D(1.0f, 2.0f, 3.0f), player->getPosition(), 1e-4f);
  // A "position" that names a path keeps the origin; "hidden" hides.
  ActorBase* onPath = state->findActor(TavWString("OnPath"));
  ASSERT_NE(nullptr, onPath);
  // The path "route" has x, y, z of 7, 8, 9, yet an immediate actor ignores them. The delayed
  // actor "Marked" below has the same geometry and does take 7, 8, 9 as its position, so the two
  // readings must not be merged.
  EXPECT_VEC3_NEAR(TavVector3D(), onPath->getPosition(), 1e-4f);
  EXPECT_FALSE(onPath->isVisible());
  EXPECT_TRUE(log.contains("ERROR: Duplicate id: <StateActor id =\"Player\" ...> already exists, skipping..."));
  EXPECT_TRUE(log.contains("ERROR: Unable to find <SceneActor id=\"Missing\" ...>. StateActor can't be created."));
  EXPECT_TRUE(log.contains("ERROR: No id specified for StateActor, skipping..."));
  // Five StateActor elements are listed: the second "Player", "NoScene" and the one without an id
  // fall away, which leaves "Player" and "OnPath".
  EXPECT_EQ(2u, state->getActors().size());

  // 2D actors: on a layer of "State" only.
  ActorBase2D* title = state->findActor2D(TavWString("Title"));
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("blink", title->getBehavior());
  EXPECT_EQ(nullptr, state->findActor2D(TavWString("Lost")));
  EXPECT_TRUE(log.contains("ERROR: unable to find layer \"Nowhere\" for <StateActor2D id=\"Label\">. Skipping."));

  // Delayed actors: spawn distances by id or "spawnDist", positions from the geometry's x, y, z.
  struct Expected {
    const char* id;
    float spawnDistance;
    TavVector3D position;
  };
  // Distances are kept squared: 19600 is 140 * 140 and 102400 is 320 * 320. A "spawnDist" is taken
  // as written, already squared, so the 500 of "Bush" means about 22.4 units. "Rock" and
  // "TallRock" differ only in their ids, which is enough to give them different distances.
  const Expected expected[] = {{"OakTree7", 102400.0f, TavVector3D()},
                               {"Rock", 19600.0f, TavVector3D()},
                               {"TallRock", 102400.0f, TavVector3D()},
                               {"Bush", 500.0f, TavVector3D()},
                               {"Marked", 19600.0f, TavVector3D(7.0f, 8.0f, 9.0f)}};
  const TavArray<DelayedActor>& delayed = state->getDelayedActors();
  // Entries keep the order of the document, and the loop below relies on that by comparing index
  // by index.
  ASSERT_EQ(5u, delayed.size());  // "Player" is already an actor
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].id);
    ASSERT_NE(nullptr, delayed[i].info);
    EXPECT_STREQ(expected[i].id, delayed[i].info->stateActor->Attribute("id"));
    EXPECT_FLOAT_EQ(expected[i].spawnDistance, delayed[i].spawnDistance);
    EXPECT_VEC3_NEAR(expected[i].position, delayed[i].position, 1e-6f);
    // Loading only records the entry; the actor pointer stays null until updateDelayedActors()
    // creates the actor.
    EXPECT_EQ(nullptr, delayed[i].actor);
  }

  // Cameras: a follow camera, an unknown class as a plain camera; no class, a class of another
  // family and a taken id skipped. None is active until the state chooses.
  EXPECT_NE(nullptr, dynamic_cast<CameraFollow*>(state->findCamera(TavWString("Follow"))));
  CameraBase* plain = state->findCamera(TavWString("Plain"));
  ASSERT_NE(nullptr, plain);
  EXPECT_STREQ("CameraBase", plain->getClassName());
  EXPECT_FLOAT_EQ(45.0f, plain->getFov());
  EXPECT_EQ(state.get(), plain->getOwner());
  // Of five Camera elements, "NotACamera", "NoClass" and the second "Follow" are skipped, so
  // "Follow" and "Plain" remain.
  EXPECT_EQ(2u, state->getCameras().size());
  EXPECT_TRUE(log.contains("is not a camera"));
  EXPECT_TRUE(log.contains("a Camera without \"class\""));
  EXPECT_EQ(nullptr, state->getActiveCamera());
}

// Each row leaves out one part of a document and checks that the others are still read. No row
// ends with a camera, not even the one that lists a Camera, because its scene resource is missing.
TEST_F(StateLoaderTest, MissingPartsAreLoggedAndTheRestIsRead) {
  struct Case {
    const char* name;
    std::string body;
    // Null means that the row makes no claim about the log, not that the log must be empty.
    const char* logged;
    uint32_t actors;
    uint32_t delayed;
  };
  const std::string ball = "<PhysicsActor id='ball' type='Sphere' radius='0.5' mass='1'/>"
                           "<SceneActor id='Ball'><ScenePhysicsActor id='body' actor='ball'/></SceneActor>";
  const Case cases[] = {
      {"delayed only", ball + "<DelayedActors><StateActor id='A' SceneActor='Ball'/></DelayedActors>", nullptr, 0, 1},
      {"actors only", ball + "<Actors><StateActor id='A' SceneActor='Ball'/></Actors>", nullptr, 1, 0},
      {"scene without resource",
       ball + "<Scene file='Scene/none.gx3d'><Camera class='CameraBase' id='C'/></Scene>"
              "<Actors><StateActor id='A' SceneActor='Ball'/></Actors>",
       "Scene resource was not found", 1, 0},
      {"delayed without scene actor", "<DelayedActors><StateActor id='A' SceneActor='Gone'/></DelayedActors>",
       "Unable to find <SceneActor id=\"Gone\"", 0, 1},
      {"no state element", ball, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertCapture asserts;
    const LogCapture& log = asserts.log();
    // Declared after the capture, the state is destroyed before it at the end of each round, so
    // messages from its destruction are still captured.
    std::unique_ptr<GameState> state(load(c.body));
    EXPECT_FALSE(asserts.any());
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged));
    }
    EXPECT_EQ(c.actors, state->getActors().size());
    // A delayed actor whose SceneActor is missing is logged but still counted: its entry stays in
    // the list, unlike an immediate actor, which is dropped.
    EXPECT_EQ(c.delayed, state->getDelayedActors().size());
    EXPECT_EQ(0u, state->getCameras().size());
    // None of the rows has a State element, so this checks the value without any option: no
    // shadows.
    EXPECT_FALSE(state->getLayer3D()->hasShadows());
  }
}

// Compares pointers in the manager's list with the expected order: the 3D layer first, then the 2D
// layers in document order. The state has to be pushed, since the list belongs to the graphics
// manager and not to the state.
TEST_F(StateLoaderTest, SceneLayerJoinsTheGraphicsManagerBeforeTheTwoDLayers) {
  push(load(kDocument));
  const TavList<GxLayer*>& active = graphics->getActiveLayers();
  std::vector<GxLayer*> order;
  for (auto* node = active.begin(); node != active.end(); node = active.next(node)) order.push_back(node->value);
  const std::vector<GxLayer*> expected = {game->getLayer3D(), game->findLayer2D(TavWString("Back")),
                                          game->findLayer2D(TavWString("Front"))};
  EXPECT_EQ(expected, order);
}

namespace {

// Delayed actors at home points around the player, who stands at the origin facing +z.
std::string streamingDocument(const std::vector<std::pair<std::string, TavVector3D>>& entries,
                              const char* spawnDist = "19600") {
  // "Player" has no position, so it stands at the origin, and every home point is at once its
  // offset from the viewer.
  std::string body = "<PhysicsActor id='ball' type='Sphere' radius='0.5' mass='1'/>"
                     "<SceneActor id='Ball'><ScenePhysicsActor id='body' actor='ball'/></SceneActor>"
                     "<Actors><StateActor id='Player' SceneActor='Ball'/></Actors><DelayedActors>";
  for (const auto& entry : entries) {
    const TavVector3D& p = entry.second;
    // The id "Broken" is the switch for an entry whose SceneActor does not exist. std::to_string
    // writes six decimals, enough to keep limits such as 140 and 140.01 apart.
    body += "<StateActor id='" + entry.first + "' SceneActor='" + (entry.first == "Broken" ? "Gone" : "Ball") +
            "' spawnDist='" + spawnDist + "' position='home'><ControlGeometries>"
            "<ControlGeometry id='home' type='Point' x='" + std::to_string(p.x) + "' y='" + std::to_string(p.y) +
            "' z='" + std::to_string(p.z) + "'/></ControlGeometries></StateActor>";
  }
  return body + "</DelayedActors>";
}

// Lists the ids of the delayed entries that have an actor now, in list order and not in order of
// creation, so expected values must follow the document.
std::vector<std::string> live(const StateGameBase& state) {
  std::vector<std::string> ids;
  const TavArray<DelayedActor>& delayed = state.getDelayedActors();
  for (uint32_t i = 0; i < delayed.size(); ++i) {
    if (delayed[i].actor) ids.push_back(delayed[i].info->stateActor->Attribute("id"));
  }
  return ids;
}

using Ids = std::vector<std::string>;

}  // namespace

TEST_F(StateLoaderTest, DelayedActorsAreCreatedAtTheirLimitsExactly) {
  struct Case {
    const char* name;
    TavVector3D home;
    bool created;
  };
  const Case cases[] = {
      {"ahead at the spawn distance", TavVector3D(0.0f, 0.0f, 140.0f), true},
      {"ahead past it", TavVector3D(0.0f, 0.0f, 140.01f), false},
      {"beside at 60", TavVector3D(60.0f, 0.0f, 0.0f), true},
      {"beside past 60", TavVector3D(60.01f, 0.0f, 0.0f), false},
      {"behind at 60", TavVector3D(0.0f, 0.0f, -60.0f), true},
      {"0.4 ahead is still beside", TavVector3D(100.0f, 0.0f, 0.4f), false},
      {"0.5 ahead is in front", TavVector3D(100.0f, 0.0f, 0.5f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GameState> state(load(streamingDocument({{"Thing", c.home}})));
    state->updateDelayedActors(0.016f);
    EXPECT_EQ(c.created, state->getDelayedActors()[0].actor != nullptr);
    if (c.created) {
      // The list holds just the streamed actor; "Player", created during loading, is not in it.
      EXPECT_EQ(std::vector<std::string>{"Thing"}, state->added);
    }
  }
}

// Removal limits lie further out than creation limits: 80 instead of 60 beside or behind, and 160
// instead of 140 ahead, as 19600 + 6000 = 25600 = 160 * 160. An actor between the two keeps its
// present state, so a viewer moving around one limit does not create and remove it again and
// again. At 159.9 the square is 25568.01, still below 25600.
TEST_F(StateLoaderTest, LiveDelayedActorsAreRemovedAtTheirLimitsExactly) {
  struct Case {
    const char* name;
    TavVector3D viewer;  // where the player moves after the actor was created at the origin
    bool removed;
  };
  // The actor stands at its home (0, 0, 0); the player looks along +z.
  const Case cases[] = {
      {"beside at 80", TavVector3D(80.0f, 0.0f, 0.0f), true},
      {"beside within 80", TavVector3D(79.9f, 0.0f, 0.0f), false},
      {"behind at 80", TavVector3D(0.0f, 0.0f, 80.0f), true},
      {"ahead at the spawn distance plus 6000", TavVector3D(0.0f, 0.0f, -160.0f), true},
      {"ahead within it", TavVector3D(0.0f, 0.0f, -159.9f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GameState> state(load(streamingDocument({{"Thing", TavVector3D()}})));
    state->updateDelayedActors(0.016f);
    ASSERT_NE(nullptr, state->getDelayedActors()[0].actor);
    // The viewer moves and the actor stays, so the offset has the opposite sign: a player at z =
    // 80 looking along +z has the actor 80 behind it.
    state->findActor(TavWString("Player"))->setPosition(c.viewer);
    state->updateDelayedActors(0.016f);
    EXPECT_EQ(c.removed, state->getDelayedActors()[0].actor == nullptr);
    // Removal takes the actor out of the state's own lookup too, while the delayed entry stays in
    // the list with a null actor.
    EXPECT_EQ(c.removed, state->findActor(TavWString("Thing")) == nullptr);
  }
}

// All entries lie ahead and within 140, so only the budget can hold one back. A budget of 1 gives
// "A", then "A" and "B": the failing "Broken" comes first in the list but uses up no budget. Zero
// and negative budgets mean no limit.
TEST_F(StateLoaderTest, SpawnBudgetPerFrame) {
  const std::vector<std::pair<std::string, TavVector3D>> entries = {
      {"Broken", TavVector3D(0.0f, 0.0f, 10.0f)},  // its description is missing: no cache
      {"A", TavVector3D(0.0f, 0.0f, 20.0f)},
      {"B", TavVector3D(0.0f, 0.0f, 30.0f)},
      {"C", TavVector3D(0.0f, 0.0f, 40.0f)}};
  struct Case {
    int32_t budget;
    Ids afterFirst;
    Ids afterSecond;
  };
  const Case cases[] = {{1, {"A"}, {"A", "B"}}, {0, {"A", "B", "C"}, {"A", "B", "C"}}, {-1, {"A", "B", "C"}, {"A", "B", "C"}},
                        {2, {"A", "B"}, {"A", "B", "C"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    std::unique_ptr<GameState> state(load(streamingDocument(entries)));
    state->setSpawnBudget(c.budget);
    state->updateDelayedActors(0.016f);
    EXPECT_EQ(c.afterFirst, live(*state));
    state->updateDelayedActors(0.016f);
    EXPECT_EQ(c.afterSecond, live(*state));
  }
}

TEST_F(StateLoaderTest, NoViewerNoStreamingAndTheActiveCameraIsTheViewer) {
  std::string body = streamingDocument({{"Thing", TavVector3D(0.0f, 0.0f, 100.0f)}});
  // The 11 characters are the length of id='Player'. Under another id the actor no longer serves
  // as viewer, and since no camera is active yet, the first update creates nothing.
  body.replace(body.find("id='Player'"), 11, "id='Walker'");
  std::unique_ptr<GameState> state(load(body + "<Scene file='Scene/loader_scene.gx3d'>"
                                               "<Camera class='CameraBase' id='Eye'/></Scene>"));
  state->updateDelayedActors(0.016f);
  EXPECT_EQ(Ids{}, live(*state));
  // A camera at the origin looking along -z: the thing at z = 100 is behind it, too far.
  CameraBase* eye = state->findCamera(TavWString("Eye"));
  ASSERT_NE(nullptr, eye);
  eye->setTarget(TavVector3D(0.0f, 0.0f, -1.0f));
  eye->update(0.0f);
  state->setActiveCamera(TavWString("Eye"));
  state->updateDelayedActors(0.016f);
  EXPECT_EQ(Ids{}, live(*state));
  // Turned towards it: ahead within 140.
  eye->setTarget(TavVector3D(0.0f, 0.0f, 1.0f));
  eye->snapToDesired();
  // The thing is 100 away in both directions: beyond the 60 allowed behind, within the 140 allowed
  // ahead. Only the turn of the camera can change the result.
  state->updateDelayedActors(0.016f);
  EXPECT_EQ(Ids{"Thing"}, live(*state));
}

// spawnActor() takes the id of the SceneActor first and the id of the new actor second. A taken
// id, an unknown SceneActor and a null element each give null.
TEST_F(StateLoaderTest, SpawnActorByIdAndFromAnElement) {
  std::unique_ptr<GameState> state(load(streamingDocument({})));
  LogCapture log;
  ActorBase* spawned = state->spawnActor("Ball", "Extra");
  ASSERT_NE(nullptr, spawned);
  EXPECT_EQ(spawned, state->findActor(TavWString("Extra")));
  EXPECT_EQ(nullptr, state->spawnActor("Ball", "Extra"));
  EXPECT_TRUE(log.contains("ERROR: Duplicate id: actor \"Extra\" already exists, Unable to spawn"));
  EXPECT_EQ(nullptr, state->spawnActor("Nope", "Other"));
  EXPECT_TRUE(log.contains("ERROR: Unable to find <SceneActor id=\"Nope\" ...>"));

  TiXmlDocument doc;
  doc.Parse("<StateActor id='Made' SceneActor='Ball' behavior='jump' behaviorParam='high'/>");
  ActorBase* made = state->spawnStateActor(doc.RootElement());
  ASSERT_NE(nullptr, made);
  EXPECT_STREQ("jump", made->getBehavior());
  EXPECT_STREQ("high", made->getBehaviorParam());
  EXPECT_EQ(nullptr, state->spawnStateActor(nullptr));
  // Neither failed attempts nor the "Player" from loading appear here, so a refused spawn leaves
  // no trace in the list.
  EXPECT_EQ((std::vector<std::string>{"Extra", "Made"}), state->added);
}

namespace {
std::string readStateSource(const std::string& relative) {
  // TAV_SOURCE_DIR is joined to the folder name as a string literal at compile time. Binary mode
  // keeps the bytes and the size as they are on disk.
  std::ifstream in(std::string(TAV_SOURCE_DIR "/data/") + relative, std::ios::binary);
  // An ASSERT cannot be used in a function that returns a value, so a missing file records a
  // failure and the function goes on to return an empty string.
  EXPECT_TRUE(in.good()) << relative;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Enters a file of the sample data under its id, as the data folder would give it.
void assignSource(const std::string& relative) {
  const std::string text = readStateSource(relative);
  ResourceManager* resources = ResourceManager::getInstance();
  // Drops what is held under the id first, so that the bytes entered below are the ones found
  // there.
  resources->unloadResource(TavWString(relative.c_str()));
  // The text dies with this function, so the bytes are copied into a resource buffer, which is
  // handed to assignData() and not freed here.
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  ASSERT_NE(nullptr, resources->assignData(TavWString(relative.c_str()), data, text.size())) << relative;
}
}  // namespace

// Loads a complete sample state through the state stack. Its files are entered before the push,
// because the state reads them while it is constructed and entered.
TEST_F(StateLoaderTest, SampleSceneStateLoadsThroughTheKernel) {
  const char* const files[] = {"Scene/Actors.xml",        "Scene/hero.gx3d",        "Scene/SampleState.xml",
                               "Framework/Panes/MainMenu.arc", "Framework/Common/StateBase.xml",
                               "Common/Sound.xml",        "Common/Strings.xml"};
  for (const char* file : files) assignSource(file);
  AssertCapture asserts;
  push(new GameState("Scene/SampleState.xml"));
  EXPECT_FALSE(asserts.any()) << asserts.last() << asserts.log().debugger();

  // The loading screen of the engine's base XML, its "NoHome" hidden once loading ended.
  EXPECT_TRUE(game->isLoadingScreenLoaded());
  EXPECT_NE(nullptr, game->getLoadingScreen());
  // The qualified name calls the StateBase version of findController() directly, past any version
  // in a derived class.
  EXPECT_TRUE(game->StateBase::findController(TavWString("NoHome"))->isHidden());
  // The sound description: three groups, the last without level, one listener.
  ASSERT_EQ(3u, game->getSoundGroups().size());
  EXPECT_EQ(3, game->getSoundGroups()[1].level);
  EXPECT_EQ(StateBase::kNoSoundLevel, game->getSoundGroups()[2].level);
  EXPECT_EQ(1u, game->getListenerProperties().size());

  // The scene: two 2D layers, the player and the sign, the banner, three delayed actors and
  // the follow camera.
  EXPECT_EQ(2u, game->getLayers2D().size());
  ActorBase* player = game->findActor(TavWString("Player"));
  ASSERT_NE(nullptr, player);
  EXPECT_STREQ("ActorBiped", player->getClassName());
  EXPECT_NE(nullptr, player->getControlPath(TavWString("Patrol")));
  EXPECT_NE(nullptr, game->findActor(TavWString("Sign")));
  EXPECT_NE(nullptr, game->findActor2D(TavWString("Banner")));
  EXPECT_EQ(3u, game->getDelayedActors().size());
  EXPECT_FLOAT_EQ(102400.0f, game->getDelayedActors()[2].spawnDistance);
  ASSERT_NE(nullptr, game->findCamera(TavWString("FollowCam")));

  // Running: the near crate comes at once, the camera follows the player.
  game->setActiveCamera(TavWString("FollowCam"));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_NE(nullptr, game->findActor(TavWString("CrateNear")));
  EXPECT_EQ(nullptr, game->findActor(TavWString("PaintedCrateFar")));
  const TavVector3D eye = game->getActiveCamera()->getCurrentPosition();
  // The eye must lie on the -z side of the player.
  EXPECT_LT(eye.z, player->getPosition().z);
  for (const char* file : files) unassign(file);
}

// The check reads the Camera elements, not the cameras the state created: the last row has no
// "class" at all and is still accepted. A missing version is refused just like a wrong one.
TEST_F(StateLoaderTest, CameraVersionsAreCheckedAgainstTheLayersCameras) {
  struct Case {
    const char* cameras;
    bool accepted;
  };
  const Case cases[] = {
      {"<Camera class='CameraBase' id='A' version='1'/><Camera class='CameraBase' id='B' version='1'/>", true},
      {"<Camera class='CameraBase' id='A' version='1'/><Camera class='CameraBase' id='B'/>", false},
      {"<Camera class='CameraBase' id='A' version='2'/>", false},
      // The layer has two cameras: a third element is not looked at.
      {"<Camera id='A' version='1'/><Camera id='B' version='1'/><Camera id='C' version='7'/>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameras);
    std::unique_ptr<GameState> state(load(std::string("<Scene file='Scene/loader_scene.gx3d'>") + c.cameras + "</Scene>"));
    const TiXmlElement* scene = state->getXmlResource()->getElement(TavWString("Scene"), TavWString());
    // Starts after load(), so the message has to come from the direct call below and not from
    // loading.
    LogCapture log;
    EXPECT_EQ(c.accepted, XMLStateGameBaseLoader::checkCameraVersions(state->getXmlResource(), scene, state.get()));
    EXPECT_EQ(!c.accepted, log.contains("unsuported camera version"));
  }
}
