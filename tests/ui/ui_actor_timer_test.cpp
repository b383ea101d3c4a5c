// The timer actor, and the text, button and timer kinds made by their class names.
#include "engine/ui/UIActorTimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "tests/support/AssertCapture.h"
#include "tests/ui/UITestSupport.h"

// The factory is one shared instance, so this test changes state that other tests in the same
// process see: it registers only if needed, checks creation, unregisters, checks that creation
// fails, and registers again.
TEST(UIActorKinds, AreMadeByTheirClassNamesWithTheirKindsUntilUnregistered) {
  FactoryManager* factory = FactoryManager::getInstance();
  // "UILayer" stands for the whole set here, since the classes are registered and unregistered
  // together.
  if (!factory->isRegistered(hashString("UILayer"))) registerUIClasses();
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {{"UIActor", UIActor::kTypeActor},
               {"UIActorText", UIActor::kTypeText},
               {"UIActorButton", UIActor::kTypeButton},
               {"UIActorTimer", UIActor::kTypeTimer}};
  for (const Case& c : cases) {
    // The factory hands over a raw object that the caller must delete; the smart pointer does so
    // even when an ASSERT leaves the loop early.
    std::unique_ptr<TavObject> object(factory->create(hashString(c.name)));
    UIActor* actor = dynamic_cast<UIActor*>(object.get());
    ASSERT_NE(actor, nullptr) << c.name;
    EXPECT_EQ(actor->getUIActorType(), c.type) << c.name;
    EXPECT_STREQ(actor->getClassName(), c.name);
    EXPECT_EQ(actor->getClassID(), hashString(c.name));
  }
  unregisterUIClasses();
  for (const Case& c : cases) EXPECT_EQ(factory->create(hashString(c.name)), nullptr) << c.name;
  // Put the classes back, or a later test that creates them without its own check would get null.
  registerUIClasses();
}

TEST(UIActorTimer, BehavesAsAPlainActorAndIsWrittenAsOne) {
  UIActorTimer timer;
  timer.setId(TavWString("clock"));
  auto set = [&](const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    return timer.setAttribute(&attribute);
  };
  // Without a border it is never hit.
  EXPECT_FALSE(timer.isPointInside(0, 0));
  EXPECT_TRUE(set("border", "0,0,10,10"));
  set("position", "50,60");
  set("focusable", "true");
  set("enabled", "false");
  set("visible", "true");
  set("translate", "1,1");
  // The box is the border moved by position and translate: 0 + 50 + 1 = 51 to 61 across, 61 to 71
  // down. (55, 65) is within it, while (51, 61) is exactly its corner, which does not count.
  // Without the translate that point would be inside.
  EXPECT_TRUE(timer.isPointInside(55, 65));
  EXPECT_FALSE(timer.isPointInside(51, 61));
  EXPECT_TRUE(timer.isFocusable());
  EXPECT_FALSE(timer.isEnabled());
  // getPosition returns the translate; the "position" attribute is kept apart and shows up in the
  // written text below.
  EXPECT_EQ(timer.getPosition(), TavVector2D(1, 1));
  // Written without a "class", so a reloaded timer is a plain UIActor.
  XmlTreeWriter writer;
  timer.serialize(writer);
  const std::string text = writer.text();
  EXPECT_NE(text.find("<UIActor id=\"clock\" position=\"50.00,60.00\""), std::string::npos) << text;
  EXPECT_EQ(text.find("class"), std::string::npos) << text;
  // The capture has to exist before the failing call, and the message must match letter for
  // letter.
  AssertCapture capture;
  EXPECT_FALSE(timer.setAttribute(nullptr));
  EXPECT_TRUE(capture.saw("NULL pointer passet to UIActorTimer::setAttribute"));
}

namespace {

// A loaded description of one screen: its manager's first layer.
UILayer* loadFirstLayer(XmlResource& xml, UIManager& manager, const std::string& text) {
  // The bytes are copied without a terminating zero, so the size passed to load marks the end.
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  if (!xml.load(data, text.size())) return nullptr;
  const TiXmlElement* element = xml.getElement(TavWString("UIManager"), TavWString("screen"));
  if (!element) return nullptr;
  // This must come before the lookup, as it gives the manager its layer entries; loadLayer then
  // fills the entry's m_pLayer.
  UILoader::load(&xml, element, &manager);
  UILayerPtr* entry = manager.findLayerPtr(TavWString("panel"));
  if (!entry || !manager.loadLayer(entry)) return nullptr;
  return entry->m_pLayer;
}

}  // namespace

TEST(UIActorTimer, WrittenAndReloadedItComesBackAsAPlainActor) {
  // The root names are static, so they are set before either document is loaded, and they outlast
  // this test.
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  if (!FactoryManager::getInstance()->isRegistered(hashString("UILayer"))) registerUIClasses();
  XmlResource first, second;
  UIManager manager, reloaded;
  UILayer* layer = loadFirstLayer(first, manager,
                                  "<TAV><UIManager id=\"screen\"><UILayer id=\"panel\">"
                                  "<UIActor id=\"clock\" class=\"UIActorTimer\" border=\"0,0,8,8\"/>"
                                  "</UILayer></UIManager></TAV>");
  ASSERT_NE(layer, nullptr);
  UIActor* timer = layer->findActor(TavWString("clock"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->getUIActorType(), UIActor::kTypeTimer);
  XmlTreeWriter writer;
  layer->serialize(writer);
  // The layer writes its own UILayer element, so only the two outer elements are added around it.
  // A second resource and manager keep the reloaded actor separate from the first.
  UILayer* again = loadFirstLayer(second, reloaded, "<TAV><UIManager id=\"screen\">" + writer.text() + "</UIManager></TAV>");
  ASSERT_NE(again, nullptr) << writer.text();
  UIActor* plain = again->findActor(TavWString("clock"));
  ASSERT_NE(plain, nullptr) << writer.text();
  EXPECT_EQ(plain->getUIActorType(), UIActor::kTypeActor);
  EXPECT_STREQ(plain->getClassName(), "UIActor");
}
