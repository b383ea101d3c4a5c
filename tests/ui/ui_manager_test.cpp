/*
 * Checks UIManager's message queue, the timing of listener changes and the lookup of animations by
 * name. Messages are queued by sendEvent and sendCommand and go out in update, so each queue test
 * sends first, updates once and then compares the listener's log as text. The log keeps the order
 * of arrival, which makes the order of delivery part of what is tested.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "tests/ui/UITestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Its handler for "ping" sends "pong" to itself and a command to the listeners.
class PingObject : public UIObject {
public:
  // The id is set here so that the object already has it when the test puts it into the manager.
  // An empty target on "sendEvent" means the object itself.
  PingObject() {
    setId(TavWString("pinger"));
    UIEventHandler* handler = new UIEventHandler(&m_eventHandlers);
    handler->m_event = "ping";
    handler->addCommand(new UICommand(TavWString("sendEvent"), TavWString(), "pong"));
    handler->addCommand(new UICommand(TavWString("pinged"), TavWString(), nullptr));
    m_eventHandlers.addHandler(handler);
  }
  // Records before the base class runs the handlers, so "seen" lists events in the order they
  // arrived.
  void handleUIEvent(UIEvent* event) override {
    seen.push_back(utf8(event->m_event));
    UIObject::handleUIEvent(event);
  }
  Lines seen;
};

}  // namespace

TEST(UIManager, DeliversInOneOrderedPassAndEmptiesTheQueue) {
  TableManager manager;
  RecordingListener listener;
  listener.registerWith(&manager);
  PingObject object;
  object.setUIManager(&manager);
  manager.put(&object);

  // "pong" and "pinged" are queued while "ping" is handled, with two messages still waiting. They
  // come out fourth and fifth, and the update count stays at one.
  manager.sendEvent(UIEvent(TavWString("ping"), TavWString("pinger")));
  manager.sendCommand(UICommand(TavWString("waiting"), TavWString(), nullptr));
  // No object has this id, yet the listeners still get the event.
  manager.sendEvent(UIEvent(TavWString("lost"), TavWString("nobody")));
  manager.update(16);

  // What the handler queued comes after what was waiting, in the same pass.
  EXPECT_EQ(listener.log, (Lines{"event:ping@pinger", "command:waiting@()", "event:lost@nobody",
                                 "event:pong@pinger", "command:pinged@()"}));
  EXPECT_EQ(object.seen, (Lines{"ping", "pong"}));
  EXPECT_EQ(manager.getQueuedCount(), 0u);
  EXPECT_EQ(manager.getUpdateCount(), 1u);
}

TEST(UIManager, ListenerChangesTakeEffectAtTheNextUpdate) {
  UIManager manager;
  RecordingListener first, second;
  first.registerWith(&manager);
  manager.sendCommand(UICommand(TavWString("one"), TavWString(), nullptr));
  manager.update(16);
  EXPECT_EQ(first.log, (Lines{"command:one@()"}));

  // Both changes are made before "two" is sent and delivered, so the old listener keeps its single
  // entry and the new one never sees "one".
  first.unregisterFrom(&manager);
  second.registerWith(&manager);
  manager.sendCommand(UICommand(TavWString("two"), TavWString(), nullptr));
  manager.update(16);
  EXPECT_EQ(first.log, (Lines{"command:one@()"}));
  EXPECT_EQ(second.log, (Lines{"command:two@()"}));
}

TEST(UIManager, FindsAnimationsOfItsLibrary) {
  UIManager manager;
  TiXmlDocument doc;
  doc.Parse("<GxAnim2DAttribute><Animation id=\"fadeIn\" maxFrame=\"10\">"
            "<KeyFrames key=\"0\" color=\"255,255,255,0\"/><KeyFrames key=\"10\" color=\"255,255,255,255\"/>"
            "</Animation></GxAnim2DAttribute>");
  manager.getAnimLib()->loadFromXml(doc.RootElement());
  ASSERT_NE(manager.findAnim(TavWString("fadeIn")), nullptr);
  EXPECT_EQ(utf8(manager.findAnim(TavWString("fadeIn"))->getName()), "fadeIn");
  // Names are matched by case: "fadein" does not find "fadeIn".
  EXPECT_EQ(manager.findAnim(TavWString("fadein")), nullptr);
}
