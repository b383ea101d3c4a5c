// A UI actor built from arbitrary XML text: the root element's attributes applied through
// setAttribute, its "AnimEvent" children read, a "GxAnim2DAttribute" child as the manager's
// animation library; then its animations played, its events collected and the actor written.
// A button (a text actor with a sprite) takes the same attributes, updates, is hit-tested and
// written too.
// The comma-list readers see the raw text too. Whatever the data, nothing asserts or runs away.
#include <string>

#include <tinyxml.h>

#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIParsers.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  std::string text(reinterpret_cast<const char*>(data), size);

  TavArray<TavWString> items;
  parseStringArray(text.c_str(), items);
  TavArray<float> reals;
  parseRealArray(text.c_str(), reals);
  TavArray<TavWString> quoted;
  const int32_t end = parseLineString(text.c_str(), quoted);
  TAV_FUZZ_CHECK(end == -1 || (end > 0 && static_cast<size_t>(end) <= text.size()));

  TiXmlDocument doc;
  if (!tavFuzzParseXml(data, size, doc)) return 0;
  const TiXmlElement* root = doc.RootElement();

  UIManager manager;
  manager.getAnimLib()->loadFromXml(root->FirstChildElement("GxAnim2DAttribute"));
  UIActor actor;
  actor.setUIManager(&manager);
  for (const TiXmlAttribute* a = root->FirstAttribute(); a; a = a->Next()) {
    UIAttribute attribute{TavWString(a->Name()), TavWString(a->Value())};
    attribute.m_pRawValue = a->Value();
    actor.setAttribute(&attribute);
  }
  actor.readAnimEvents(root);
  static const float kSteps[] = {0.0f, 1.0f / 30.0f, 0.7f};
  for (uint32_t i = 0; i < manager.getAnimLib()->getAnimCount(); ++i) {
    UICommand play(TavWString("playAnim"), TavWString(), nullptr);
    const TavWStringToChar name(manager.getAnimLib()->getAnimAt(static_cast<int32_t>(i))->getName());
    play.m_pParam = name.c_str();
    actor.handleUICommand(&play);
    for (float dt : kSteps) {
      actor.update(dt);
      TavArray<UIActor::TriggeredEvent> events;
      actor.getTriggeredAnimEvents(events, GxAnimEvent::kCategoryAll);
    }
  }
  actor.isPointInside(512.0f, 384.0f);
  manager.update(16);
  NestingCheckWriter writer;
  actor.serialize(writer);
  TAV_FUZZ_CHECK(writer.depth == 0);

  UIActorButton button;
  button.setUIManager(&manager);
  for (const TiXmlAttribute* a = root->FirstAttribute(); a; a = a->Next()) {
    UIAttribute attribute{TavWString(a->Name()), TavWString(a->Value())};
    attribute.m_pRawValue = a->Value();
    button.setAttribute(&attribute);
  }
  button.startScroll(50.0f, 200, 24);
  button.acquireResources();
  for (float dt : kSteps) button.update(dt);
  button.isPointInside(512.0f, 384.0f);
  button.releaseResources();
  NestingCheckWriter buttonWriter;
  button.serialize(buttonWriter);
  TAV_FUZZ_CHECK(buttonWriter.depth == 0);
  return 0;
}
