/*
 * Checks a plain UI actor from outside: attributes given as text, its matrix and hit area, key
 * handlers, animations with their events, and the XML it writes. The fixture loads two animations
 * into a manager, registers a recording listener there and hands the manager to the actor, because
 * animation names are looked up through it. Attributes and commands change the actor at once,
 * while the listener sees commands only after the manager's update, so tests update before they
 * compare the log. Animation events are reported only for the animation that is attached and has
 * been advanced.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIActor.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The two entries differ on purpose: "pulse" is stored paused at frame 7, so a test can tell a
// copy taken as it stands from one that was rewound, while "slide" has neither setting and simply
// runs.
const char* kLibrary =
    "<GxAnim2DAttribute>"
    "  <Animation id=\"pulse\" maxFrame=\"20\" paused=\"true\" start=\"7\">"
    "    <KeyFrames key=\"0\" scale=\"1,1\"/><KeyFrames key=\"20\" scale=\"2,2\"/>"
    "  </Animation>"
    "  <Animation id=\"slide\" maxFrame=\"20\">"
    "    <KeyFrames key=\"0\" translate=\"0,0\"/><KeyFrames key=\"20\" translate=\"100,0\"/>"
    "  </Animation>"
    "</GxAnim2DAttribute>";

// The actor is declared last and so destroyed first, while the manager and listener it was
// connected to still exist. Keep that order when adding members.
class UIActorTest : public ::testing::Test {
protected:
  // The library must be loaded before a test names an animation. A parse error is fatal here, and
  // GoogleTest then skips the test body.
  void SetUp() override {
    m_doc.Parse(kLibrary);
    ASSERT_FALSE(m_doc.Error());
    m_manager.getAnimLib()->loadFromXml(m_doc.RootElement());
    m_listener.registerWith(&m_manager);
    m_actor.setUIManager(&m_manager);
    m_actor.setId(TavWString("hero"));
  }
  // Goes through the same text interface as attributes read from XML. The result says whether the
  // attribute was accepted, not whether its value was usable, so most callers check the actor's
  // state instead.
  bool set(const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    return m_actor.setAttribute(&attribute);
  }
  // The element returned belongs to m_events and is valid only until the next call. Clear is
  // needed because TinyXML's Parse appends to a document, and RootElement would otherwise still
  // give the earlier root.
  const TiXmlElement* parse(const char* text) {
    m_events.Clear();
    m_events.Parse(text);
    EXPECT_FALSE(m_events.Error()) << m_events.ErrorDesc();
    return m_events.RootElement();
  }
  std::string write() {
    XmlTreeWriter writer;
    m_actor.serialize(writer);
    EXPECT_TRUE(writer.balanced());
    return writer.text();
  }
  // Hands the command straight to the actor, so its effect can be checked without updating the
  // manager. Only the listener's copy waits for that.
  void command(const char* name, const char* param) {
    UICommand c(TavWString(name), TavWString(), param);
    m_actor.handleUICommand(&c);
  }

  TiXmlDocument m_doc;
  TiXmlDocument m_events;
  UIManager m_manager;
  RecordingListener m_listener;
  UIActor m_actor;
};

}  // namespace

// Values of the wrong shape are mostly ignored rather than reported, so several attributes are set
// twice: first to a good value, then to a bad one that must leave the first in place.
TEST_F(UIActorTest, AttributeTable) {
  EXPECT_TRUE(set("class", "UIActorButton"));
  // "class" is accepted but not kept among the stored attributes, unlike the unknown "outAnim" at
  // the end of this test, which can be read back.
  EXPECT_EQ(m_actor.getAttribute("class"), nullptr);
  set("focusable", "TRUE");
  set("enabled", "0");
  set("visible", "false");
  EXPECT_TRUE(m_actor.isFocusable());
  EXPECT_FALSE(m_actor.isEnabled());
  EXPECT_FALSE(m_actor.isVisible());
  set("border", "1,2,30,40");
  EXPECT_EQ(m_actor.getBorder(), TavRect(1, 2, 30, 40));
  set("border", "1,2,3");
  EXPECT_EQ(m_actor.getBorder(), TavRect(1, 2, 30, 40));
  set("position", "10,20");
  set("position", "1,2,3");
  EXPECT_EQ(m_actor.getUIPosition(), TavVector2D(10, 20));
  set("translate", "5,6");
  EXPECT_EQ(m_actor.getPosition(), TavVector2D(5, 6));
  set("scale", "2,3");
  EXPECT_EQ(m_actor.getScale(), TavVector2D(2, 3));
  set("rotate", "90");
  // Degrees in the text become radians in the actor: 90 * pi / 180 = 1.5707964.
  EXPECT_FLOAT_EQ(m_actor.getRotation(), 1.5707964f);
  set("rotate", "90,1");
  EXPECT_FLOAT_EQ(m_actor.getRotation(), 1.5707964f);
  set("rotateCenter", "7,8,9");
  // A surplus third number is dropped here and the first two are used, whereas "border" and
  // "position" reject a list of the wrong length.
  EXPECT_EQ(m_actor.getRotateCenter(), TavVector2D(7, 8));
  set("color", "255.9,0,0,300");
  const TavColour colour = m_actor.getColor();
  // Each number is truncated and then keeps its low 8 bits: 255.9 gives 255, and 300 gives 300 -
  // 256 = 44.
  EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{255, 0, 0, 44}));
  set("color", "-1,256.5,x,12");
  const TavColour wild = m_actor.getColor();
  // By the same rule -1 wraps to 255 and 256.5 becomes 256, then 0. Text that is no number counts
  // as 0.
  EXPECT_EQ((std::vector<int>{wild.r, wild.g, wild.b, wild.a}), (std::vector<int>{255, 0, 0, 12}));
  set("colorBlend", "sub");
  EXPECT_EQ(m_actor.getColorBlend(), 2);
  set("colorBlend", "other");
  // An unknown word leaves the colour blend alone, while "blend" falls back to 0, as the next test
  // shows.
  EXPECT_EQ(m_actor.getColorBlend(), 2);
  set("outAnim", "fade");
  EXPECT_EQ(utf8(m_actor.getAttribute("outAnim")->m_value), "fade");
}

TEST_F(UIActorTest, BlendWords) {
  struct Case {
    const char* word;
    int mode;
  };
  const Case cases[] = {{"add", 1},          {"sub", 2},      {"modulate", 3}, {"add_modulate", 4},
                        {"modulatemasked", 5}, {"blend", 0},  {"", 0},         {"Add", 0}};
  for (const Case& c : cases) {
    // 9 is none of the expected modes, so a result of 0 proves that the word was applied and not
    // skipped. Matching is case-sensitive: "Add" counts as unknown.
    m_actor.setBlendMode(9);
    set("blend", c.word);
    EXPECT_EQ(m_actor.getBlendMode(), c.mode) << c.word;
  }
}

// The reference actor carries the sum of both positions, (100 + 10, 200 + 20), with the same
// scale, centre and angle, so the matrices must agree exactly.
TEST_F(UIActorTest, MatrixAddsTheUIPositionToTheGxPosition) {
  GxActor2DAttribute reference;
  reference.setPosition(TavVector2D(110, 220));
  reference.setScale(TavVector2D(2, 0.5f));
  reference.setRotateCenter(TavVector2D(4, 6));
  reference.setRotation(0.3f);
  TavMatrix2D expected;
  reference.getLocalMatrix(expected);

  m_actor.setPosition(TavVector2D(10, 20));
  m_actor.setScale(TavVector2D(2, 0.5f));
  m_actor.setRotateCenter(TavVector2D(4, 6));
  m_actor.setRotation(0.3f);
  m_actor.setUIPosition(TavVector2D(100, 200));
  // The flag is clear although five setters have just run, and the matrix fetched next must still
  // reflect all of them.
  EXPECT_FALSE(m_actor.isMatrixDirty());
  TavMatrix2D local;
  m_actor.getLocalMatrix(local);
  EXPECT_EQ(local, expected);
  // The content point at the rotate centre lands on UI position + Gx position.
  const TavVector2D p = local.transformPoint(TavVector2D(4, 6));
  // Scale and rotation turn about the centre and leave it in place, so only the summed position
  // remains. The tolerance covers float rounding.
  EXPECT_NEAR(p.x, 110.0f, 1e-4f);
  EXPECT_NEAR(p.y, 220.0f, 1e-4f);
}

TEST_F(UIActorTest, HitTestIsStrictOnTheBorder) {
  const TavVector2D anywhere[] = {{0, 0}, {1, 1}, {-5, 3}};
  // The border has not been set yet, and without one no point is inside.
  for (const TavVector2D& p : anywhere) EXPECT_FALSE(m_actor.isPointInside(p));

  m_actor.setUIPosition(TavVector2D(100, 50));
  m_actor.setPosition(TavVector2D(5, 5));
  m_actor.setRotateCenter(TavVector2D(2, 2));
  // Were the scale counted, the area would reach far past 113 and the points on the right edge
  // would be hits.
  m_actor.setScale(TavVector2D(10, 10));  // plays no part
  m_actor.setBorder(TavRect(0, 0, 10, 10));
  // Local origin at (103, 53).
  struct Case {
    float x, y;
    bool inside;
  };
  // The origin is UI position + Gx position - rotate centre: 100 + 5 - 2 = 103 and 50 + 5 - 2 =
  // 53. With a 10 by 10 border, x must lie strictly between 103 and 113 and y between 53 and 63,
  // so points on an edge miss.
  const Case cases[] = {{104, 54, true},  {112.9f, 62.9f, true}, {103, 54, false}, {104, 53, false},
                        {113, 54, false}, {104, 63, false},      {50, 50, false}};
  for (const Case& c : cases) EXPECT_EQ(m_actor.isPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;
  m_actor.hide();
  EXPECT_FALSE(m_actor.isPointInside(104, 54));
  m_actor.show();
  EXPECT_TRUE(m_actor.isPointInside(104, 54));
}

TEST_F(UIActorTest, PickModeAndFlagsDefaults) {
  EXPECT_EQ(m_actor.getPickMode(), UIActor::kPickNormal);
  EXPECT_TRUE(m_actor.isEnabled());
  EXPECT_TRUE(m_actor.isVisible());
  EXPECT_FALSE(m_actor.isFocusable());
  EXPECT_EQ(m_actor.getUIActorType(), UIActor::kTypeActor);
  EXPECT_EQ(m_actor.getGxActor2D(), nullptr);
  EXPECT_EQ(std::string(m_actor.getClassName()), "UIActor");
}

// For an enabled actor the handler's parameter selects the key: space does nothing, escape sends
// "back". Once the actor is disabled, the same handler runs for space too.
TEST_F(UIActorTest, DisabledActorsRunKeyHandlersForAnyKey) {
  UIEventHandler* handler = new UIEventHandler(&m_actor.getEventHandlers());
  handler->m_event = "buttonPress";
  handler->m_pParam = "esc";
  handler->addCommand(new UICommand(TavWString("back"), TavWString(), nullptr));
  m_actor.getEventHandlers().addHandler(handler);

  PCInputEvent input;
  input.setType(PCInputEvent::KeyDown);
  input.setCode(kKeySpace);
  UIEvent press(TavWString("buttonPress"), TavWString("hero"), &input);
  m_actor.handleUIEvent(&press);
  m_manager.update(16);
  EXPECT_TRUE(m_listener.log.empty());

  input.setCode(kKeyEscape);
  press.setInput(input);
  m_actor.handleUIEvent(&press);
  m_manager.update(16);
  EXPECT_EQ(m_listener.log, (Lines{"command:back@()"}));

  // Emptied so that the equal entry expected below can come only from the disabled press.
  m_listener.log.clear();
  m_actor.setEnabled(false);
  input.setCode(kKeySpace);
  press.setInput(input);
  m_actor.handleUIEvent(&press);
  m_manager.update(16);
  EXPECT_EQ(m_listener.log, (Lines{"command:back@()"}));
}

// Unlike the playAnim command, this attribute keeps the stored pause and frame. The pointer must
// differ from the library's entry, since playing a shared one would change it for every user.
TEST_F(UIActorTest, InitAnimAttachesACopyAsItStands) {
  set("initAnim", "pulse");
  GxAnim2DAttribute* anim = m_actor.getAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_NE(anim, m_manager.findAnim(TavWString("pulse")));
  EXPECT_EQ(utf8(anim->getName()), "pulse");
  EXPECT_TRUE(anim->isPaused());
  EXPECT_EQ(anim->getCurrentFrame(), 7.0f);
  EXPECT_EQ(utf8(m_actor.getInitAnim()), "pulse");

  set("initAnim", "missing");
  // An unknown name does not keep the old animation; it leaves the actor with none.
  EXPECT_EQ(m_actor.getAnim(), nullptr);

  UIActor orphan;
  AssertCapture asserts;
  UIAttribute attribute{TavWString("initAnim"), TavWString("pulse")};
  // Without a manager the name cannot be looked up. The attribute still counts as handled, so the
  // result is true and only the assertion tells of the problem; a null attribute gives false.
  EXPECT_TRUE(orphan.setAttribute(&attribute));
  EXPECT_TRUE(asserts.saw("UI Manager does not exist"));
  EXPECT_EQ(orphan.getAnim(), nullptr);
  EXPECT_FALSE(orphan.setAttribute(nullptr));
  EXPECT_TRUE(asserts.saw("NULL pointer passet to UIActor::setAttribute"));
}

TEST_F(UIActorTest, PlayAnimRewindsAndUnpausesAFreshCopy) {
  command("playAnim", "pulse");
  GxAnim2DAttribute* anim = m_actor.getAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(anim->isPaused());
  EXPECT_EQ(anim->getCurrentFrame(), 0.0f);
  // At 30 frames a second 0.2 s reaches frame 6 of 20, so the scale has left its starting value of
  // 1.
  m_actor.update(0.2f);
  EXPECT_GT(m_actor.getScale().x, 1.0f);

  command("playAnim", "slide");
  ASSERT_NE(m_actor.getAnim(), nullptr);
  EXPECT_EQ(utf8(m_actor.getAnim()->getName()), "slide");

  command("playAnim", "missing");
  EXPECT_EQ(m_actor.getAnim(), nullptr);
  // Updating with no animation attached must do no harm. The manager's update then delivers all
  // three commands, including the one whose animation was not found.
  m_actor.update(0.2f);
  m_manager.update(16);
  // Each also reaches the listeners.
  EXPECT_EQ(m_listener.log, (Lines{"command:playAnim@(pulse)", "command:playAnim@(slide)", "command:playAnim@(missing)"}));
}

TEST_F(UIActorTest, ReadsAnimEventsFromXml) {
  LogCapture log;
  m_actor.readAnimEvents(parse(
      "<UIActor>"
      "  <AnimEvent id=\"step\" type=\"sound\" frames=\"5,10\" params=\"Sound/RanFS_1.wav,x,slide\"/>"
      "  <AnimEvent id=\"click\" type=\"sound\" frames=\"1\" params=\"Sound/Click.wav\"/>"
      "  <AnimEvent id=\"special\" type=\"special_sound\"/>"
      "  <AnimEvent id=\"remote\" type=\"remote_sound\"/>"
      "  <AnimEvent id=\"rumble\" type=\"remote_rumble\"/>"
      "  <AnimEvent id=\"mid\" type=\"event\" frames=\"5\" params=\"midway,,slide\"/>"
      "  <AnimEvent type=\"event\" frames=\"5\" params=\"noId,,slide\"/>"
      "  <AnimEvent id=\"mid\" type=\"sound\" frames=\"9\"/>"
      "  <Other id=\"x\"/>"
      "</UIActor>"));
  // Three of the nine elements are dropped: the one without an id, the second "mid" and the one
  // that is not an AnimEvent.
  EXPECT_EQ(m_actor.getAnimEventCount(), 6u);
  struct Case {
    const char* id;
    int category;
  };
  // The type word alone does not settle the category: "step" and "click" are both sounds, yet get
  // 16 and 2. The values are single bits, so they can be combined into the mask that
  // getTriggeredAnimEvents takes.
  const Case cases[] = {{"step", 16}, {"click", 2}, {"special", 16}, {"remote", 4}, {"rumble", 8}, {"mid", 1}};
  for (const Case& c : cases) {
    GxAnimEvent* event = m_actor.findAnimEvent(TavWString(c.id));
    ASSERT_NE(event, nullptr) << c.id;
    EXPECT_EQ(event->getCategory(), c.category) << c.id;
  }
  // The first of two with one id stays.
  EXPECT_EQ(utf8(m_actor.findAnimEvent(TavWString("mid"))->getType()), "event");
  EXPECT_TRUE(log.contains("AnimEvent without \"id\""));
  // Null input reads nothing.
  parseUIActorAnimEvents(&m_actor, nullptr);
  parseUIActorAnimEvents(nullptr, m_events.RootElement());
  EXPECT_EQ(m_actor.getAnimEventCount(), 6u);
}

// "b" has only two parameters, "c" names another animation and "e" lies at frame 15, beyond the
// 7.5 reached, which leaves "a" and "d".
TEST_F(UIActorTest, TriggeredEventsNeedThreeParamsNamingTheAnimation) {
  m_actor.readAnimEvents(parse(
      "<UIActor>"
      "  <AnimEvent id=\"a\" type=\"event\" frames=\"5\" params=\"midway,,slide\"/>"
      "  <AnimEvent id=\"b\" type=\"event\" frames=\"5\" params=\"short,slide\"/>"
      "  <AnimEvent id=\"c\" type=\"event\" frames=\"5\" params=\"other,,pulse\"/>"
      "  <AnimEvent id=\"d\" type=\"sound\" frames=\"5\" params=\"s.wav,,slide\"/>"
      "  <AnimEvent id=\"e\" type=\"event\" frames=\"15\" params=\"late,,slide\"/>"
      "</UIActor>"));
  TavArray<UIActor::TriggeredEvent> out;
  EXPECT_FALSE(m_actor.getTriggeredAnimEvents(out, 255));  // no animation

  command("playAnim", "slide");
  // 0.25 s at 30 frames a second.
  m_actor.update(0.25f);  // frames 0 to 7.5
  ASSERT_TRUE(m_actor.getTriggeredAnimEvents(out, 255));
  Lines ids;
  for (uint32_t i = 0; i < out.size(); ++i) ids.push_back(utf8(out[i].id));
  EXPECT_EQ(ids, (Lines{"a", "d"}));
  EXPECT_EQ(out[0].event, m_actor.findAnimEvent(TavWString("a")));

  TavArray<UIActor::TriggeredEvent> sounds;
  // Asked again without another update, the actor still reports "d", so a query does not use the
  // events up. The mask drops "a", which is not a sound.
  ASSERT_TRUE(m_actor.getTriggeredAnimEvents(sounds, GxAnimEvent::kCategorySound));
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(utf8(sounds[0].id), "d");
}

TEST_F(UIActorTest, WriterOutput) {
  set("outAnim", "fade");
  set("position", "10,20");
  set("translate", "1.5,-2");
  set("rotate", "90");
  set("rotateCenter", "3,4");
  set("focusable", "true");
  set("colorBlend", "add");
  set("color", "1,2,3,4");
  set("blend", "add");
  set("border", "0,0,5,5");
  set("initAnim", "pulse");
  m_actor.readAnimEvents(parse("<UIActor><AnimEvent id=\"mid\" type=\"event\" frames=\"5,7.5\" "
                               "params=\"midway,,slide\"/><AnimEvent id=\"bare\" type=\"x\"/></UIActor>"));
  // Colour, blend and border are set above but not written. An attribute the actor does not know
  // becomes a UIAttribute child, rotation is turned back into degrees, and events come in order of
  // id, "bare" before "mid", not in the order read. Empty frames and params are left out.
  EXPECT_EQ(write(),
            "<UIActor id=\"hero\" position=\"10.00,20.00\" translate=\"1.50,-2.00\" scale=\"1.00,1.00\" "
            "rotate=\"90.000\" rotateCenter=\"3.00,4.00\" focusable=\"true\" visible=\"true\" enabled=\"true\" "
            "colorBlend=\"add\" initAnim=\"pulse\">\n"
            "<UIAttribute name=\"outAnim\" value=\"fade\" />\n"
            "<AnimEvent id=\"bare\" type=\"x\" />\n"
            "<AnimEvent id=\"mid\" type=\"event\" frames=\"5,7.5\" params=\"midway,,slide\" />\n"
            "</UIActor>\n");
}

TEST_F(UIActorTest, AddAnimEventRefusesATakenId) {
  GxAnimEvent* first = new GxAnimEvent();
  EXPECT_TRUE(m_actor.addAnimEvent(TavWString("e"), first));
  // This one can live on the stack because a refused event stays with the caller.
  GxAnimEvent second;
  EXPECT_FALSE(m_actor.addAnimEvent(TavWString("e"), &second));
  EXPECT_EQ(m_actor.findAnimEvent(TavWString("e")), first);
  EXPECT_EQ(m_actor.findAnimEvent(TavWString("none")), nullptr);
}
