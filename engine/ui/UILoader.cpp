/*
 * Fills a UIManager with styles, event handlers, animations and layers from a TinyXML tree,
 * refreshes the texts of built layers and writes the manager back as XML. load comes first: it
 * gives the manager the resource that inherit lookups use and records the layers' elements, while
 * loadLayer does the building. Inheritance runs the base element over the same object before the
 * element itself, so later values land on top. The recursive readers share one ReadGuard stack.
 * Recorded element pointers lead into the XML document, which must stay loaded while they are
 * used.
 */
#include "engine/ui/UILoader.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"

namespace {

// The elements being read further up the current chain of includes and inherits, by kind (one
// element is read as a layer and then as its own style).
class ReadGuard {
public:
  // Scans the whole chain, so longer loops are caught too: with A inheriting B and B inheriting A,
  // the second visit to A is refused, B is read without a base, and then A is finished. Kinds are
  // compared as text, since equal literals need not share an address.
  ReadGuard(const TiXmlElement* element, const char* kind) : m_bEntered(false) {
    for (uint32_t i = 0; i < stack().size(); ++i) {
      if (stack()[i].element == element && std::strcmp(stack()[i].kind, kind) == 0) {
        const char* id = element->Attribute("id");
        logMessage("WARNING: UI: %s \"%s\" refers back to itself - Cut", kind, id ? id : "");
        return;
      }
    }
    stack().add(Entry{element, kind});
    m_bEntered = true;
  }
  ~ReadGuard() {
    // Guards are locals and end in reverse order, so the last entry is this guard's own. A refused
    // guard added nothing, and popping would drop a caller's entry.
    if (m_bEntered) stack().popBack();
  }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;
  bool entered() const { return m_bEntered; }

private:
  struct Entry {
    const TiXmlElement* element;
    const char* kind;
  };
  // One stack serves all readers, so two threads must not load at the same time.
  static TavArray<Entry>& stack() {
    static TavArray<Entry> s_stack;
    return s_stack;
  }
  bool m_bEntered;
};

// The element of that type and id in the manager's resource, or null.
const TiXmlElement* lookUp(UIManager* manager, const char* type, const char* id) {
  // A missing or empty id means no base, and the resource is not asked.
  if (!manager || !id || id[0] == '\0') return nullptr;
  XmlResource* resource = manager->getXmlResource();
  return resource ? resource->getElement(TavWString(type), TavWString(id)) : nullptr;
}

// Gives null for a missing name or an object of another kind, which is deleted here first;
// loadLayer then falls back to a plain UIActor.
template <class T>
T* createByName(const char* className) {
  if (!className || className[0] == '\0') return nullptr;
  TavObject* object = FactoryManager::getInstance()->create(hashString(className));
  T* typed = dynamic_cast<T*>(object);
  if (object && !typed) {
    logMessage("WARNING: UI: class \"%s\" is of the wrong kind here - Plain class used", className);
    delete object;
  }
  return typed;
}

void readAttributes(const TiXmlElement* element, UIObject* object) {
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    // Every attribute is offered in document order, "id" and "inherit" included, and the result is
    // ignored. The UIAttribute lives for one pass, so setAttribute must not keep its address.
    UIAttribute attribute(TavWString(a->Name()), TavWString(a->Value()));
    attribute.m_pRawValue = a->Value();
    object->setAttribute(&attribute);
  }
}

}  // namespace

namespace UILoader {

UIManager* load(XmlResource* resource, const TiXmlElement* element, UIManager* manager) {
  if (!element || !manager) return manager;
  ReadGuard guard(element, "UIInclude");
  if (!guard.entered()) return manager;
  // Set before the children are read, because the includes and inherits below are looked up
  // through it.
  manager->setXmlResource(resource);
  if (const char* id = element->Attribute("id")) manager->setId(TavWString(id));
  if (const char* loadAll = element->Attribute("loadAll")) {
    // Only the exact words count; another value leaves the flag as it was.
    if (std::strcmp(loadAll, "true") == 0) manager->setLoadAllFlag(true);
    if (std::strcmp(loadAll, "false") == 0) manager->setLoadAllFlag(false);
  }
  // Includes fill the same manager before this element's own entries. As a key already present is
  // skipped below, an included style or handler set wins over one of the same id here.
  for (const TiXmlElement* e = element->FirstChildElement("UIInclude"); e; e = e->NextSiblingElement("UIInclude")) {
    if (const TiXmlElement* included = lookUp(manager, "UIManager", e->Attribute("id"))) load(resource, included, manager);
  }
  for (const TiXmlElement* e = element->FirstChildElement("UIStyle"); e; e = e->NextSiblingElement("UIStyle")) {
    const TavWString key(e->Attribute("id"));
    if (manager->findStyle(key)) continue;
    UIStyle* style = new UIStyle();
    // Bases are looked up in the XML, not among the manager's styles, so the order of the UIStyle
    // elements does not matter for inheritance.
    loadStyle(e, style, manager);
    if (!manager->addStyle(style, key)) delete style;
  }
  for (const TiXmlElement* e = element->FirstChildElement("UIEventHandlers"); e;
       e = e->NextSiblingElement("UIEventHandlers")) {
    const TavWString key(e->Attribute("id"));
    if (manager->findEventHandlers(key)) continue;
    UIEventHandlers* handlers = new UIEventHandlers();
    loadEventHandlers(e, handlers, manager);
    if (!manager->addEventHandlers(handlers, key)) delete handlers;
  }
  // Both animation sources go into the same library, the external one first. A resource that is
  // missing, not XML or without the element is passed over.
  if (const TiXmlElement* lib = element->FirstChildElement("Anim2DLib")) {
    if (const char* res = lib->Attribute("res")) {
      TavResource* found = ResourceManager::getInstance()->getResource(TavWString(res));
      if (XmlResource* xml = dynamic_cast<XmlResource*>(found)) {
        if (const TiXmlElement* anims = xml->getElement(TavWString("GxAnim2DAttribute"), TavWString())) {
          manager->getAnimLib()->loadFromXml(anims);
        }
      }
    }
  }
  if (const TiXmlElement* anims = element->FirstChildElement("GxAnim2DAttribute")) manager->getAnimLib()->loadFromXml(anims);
  for (const TiXmlElement* e = element->FirstChildElement("UILayer"); e; e = e->NextSiblingElement("UILayer")) {
    // Only class name, id and element are recorded; no layer object is made. reloadTexts later
    // reads the element back from the entry.
    UILayerPtr entry;
    entry.m_className = TavWString(e->Attribute("class"));
    entry.m_id = TavWString(e->Attribute("id"));
    entry.m_pElement = e;
    manager->addLayer(entry, entry.m_id);
  }
  // Set after the includes, so the outermost element's value is the one that stays.
  manager->setInitLayer(TavWString(element->Attribute("initLayer")));
  return manager;
}

UILayer* loadLayer(const TiXmlElement* element, UILayer* layer, UIManager* manager) {
  if (!element || !layer || !manager) return layer;
  ReadGuard guard(element, "UILayer inherit");
  if (!guard.entered()) return layer;
  // The base fills this same layer first, so its actors come earlier in the list and are drawn
  // below those added here. When both define an actor of one id, addActor refuses the second and
  // the base's stays.
  if (const TiXmlElement* base = lookUp(manager, "UILayer", element->Attribute("inherit"))) loadLayer(base, layer, manager);
  loadObject(element, layer, manager);
  for (const TiXmlElement* e = element->FirstChildElement("UIActor"); e; e = e->NextSiblingElement("UIActor")) {
    UIActor* actor = createByName<UIActor>(e->Attribute("class"));
    if (!actor) actor = new UIActor();
    UIActorLoader::load(e, actor, manager);
    if (!layer->addActor(actor, TavWString(e->Attribute("id")))) delete actor;
  }
  return layer;
}

UIObject* loadObject(const TiXmlElement* element, UIObject* object, UIManager* manager) {
  if (!element || !object || !manager) {
    TAV_ASSERT_MSG(false, "null pointer passed to UIActorLoader::load");
    return object;
  }
  object->setUIManager(manager);
  if (const char* id = element->Attribute("id")) object->setId(TavWString(id));
  // The element's "inherit" is also looked up as a style and as a handler set.
  loadStyle(element, &object->getStyle(), manager);
  // The order decides which value wins: the style is applied before readAttributes, so a value
  // written directly on the element replaces the style's value of the same name.
  object->applyStyle(&object->getStyle());
  loadEventHandlers(element, &object->getEventHandlers(), manager);
  readAttributes(element, object);
  return object;
}

// Works without a manager too, but then no base is found. A base's id stays on the style when the
// element has none of its own.
UIStyle* loadStyle(const TiXmlElement* element, UIStyle* style, UIManager* manager) {
  if (!element || !style) return style;
  ReadGuard guard(element, "UIStyle inherit");
  if (!guard.entered()) return style;
  if (const TiXmlElement* base = lookUp(manager, "UIStyle", element->Attribute("inherit"))) loadStyle(base, style, manager);
  if (const char* id = element->Attribute("id")) style->setId(TavWString(id));
  for (const TiXmlElement* e = element->FirstChildElement("UIAttribute"); e; e = e->NextSiblingElement("UIAttribute")) {
    UIAttribute* attribute = new UIAttribute(style);
    attribute->m_name = TavWString(e->Attribute("name"));
    attribute->m_pRawValue = e->Attribute("value");
    attribute->m_value = TavWString(attribute->m_pRawValue);
    // The count tells whether the style took the attribute: from 3 to 4 it did, while staying at 3
    // means it did not and the attribute is deleted here.
    const uint32_t before = style->getAttributeCount();
    style->addAttribute(attribute, false);
    if (style->getAttributeCount() == before) delete attribute;
  }
  return style;
}

UIEventHandlers* loadEventHandlers(const TiXmlElement* element, UIEventHandlers* handlers, UIManager* manager) {
  if (!element || !handlers) return handlers;
  ReadGuard guard(element, "UIEventHandlers inherit");
  if (!guard.entered()) return handlers;
  if (const TiXmlElement* base = lookUp(manager, "UIEventHandlers", element->Attribute("inherit"))) {
    loadEventHandlers(base, handlers, manager);
  }
  if (const char* id = element->Attribute("id")) handlers->setId(TavWString(id));
  for (const TiXmlElement* e = element->FirstChildElement("UIEventHandler"); e;
       e = e->NextSiblingElement("UIEventHandler")) {
    UIEventHandler* handler = new UIEventHandler(handlers);
    loadEventHandler(e, handler);
    handlers->addHandler(handler);
  }
  return handlers;
}

UIEventHandler* loadEventHandler(const TiXmlElement* element, UIEventHandler* handler) {
  if (!element || !handler) return handler;
  handler->m_event = TavWString(element->Attribute("event"));
  handler->m_pParam = element->Attribute("param");
  for (const TiXmlElement* e = element->FirstChildElement("UICommand"); e; e = e->NextSiblingElement("UICommand")) {
    UICommand* command = new UICommand();
    if (loadCommand(e, command)) {
      handler->addCommand(command);
    } else {
      delete command;
    }
  }
  return handler;
}

// Only the command name is required. On false, loadEventHandler deletes the command instead of
// adding it to the handler.
bool loadCommand(const TiXmlElement* element, UICommand* command) {
  if (!element || !command) return false;
  const char* name = element->Attribute("command");
  if (!name) {
    const char* event = element->Parent() && element->Parent()->ToElement() ? element->Parent()->ToElement()->Attribute("event") : nullptr;
    logMessage("WARNING: UI: No command specified for the UICommand (handler \"%s\") - Skipped", event ? event : "");
    return false;
  }
  command->m_command = TavWString(name);
  command->m_pParam = element->Attribute("param");
  command->m_target = TavWString(element->Attribute("target"));
  return true;
}

namespace {

void reloadActorText(const TiXmlElement* element, UIActor* actor, UIManager* manager) {
  ReadGuard guard(element, "UIActor inherit");
  if (!guard.entered()) return;
  if (const TiXmlElement* base = lookUp(manager, "UIActor", element->Attribute("inherit"))) reloadActorText(base, actor, manager);
  // Set after the base's text, so the element's own wins; with neither, the actor keeps what it
  // shows. No other attribute is set again.
  if (const char* text = element->Attribute("text")) {
    UIAttribute attribute(TavWString("text"), TavWString(text));
    attribute.m_pRawValue = text;
    actor->setAttribute(&attribute);
  }
}

void reloadLayerTexts(const TiXmlElement* element, UILayer* layer, UIManager* manager) {
  ReadGuard guard(element, "UILayer inherit");
  if (!guard.entered()) return;
  if (const TiXmlElement* base = lookUp(manager, "UILayer", element->Attribute("inherit"))) reloadLayerTexts(base, layer, manager);
  for (const TiXmlElement* e = element->FirstChildElement("UIActor"); e; e = e->NextSiblingElement("UIActor")) {
    const char* id = e->Attribute("id");
    // Actors are matched by id, so one without an id keeps its text.
    if (!id || id[0] == '\0') continue;
    if (UIActor* actor = layer->findActor(TavWString(id))) reloadActorText(e, actor, manager);
  }
}

}  // namespace

void reloadTexts(XmlResource* resource, const TiXmlElement* element, UIManager* manager) {
  if (!element || !manager) return;
  ReadGuard guard(element, "UIInclude");
  if (!guard.entered()) return;
  if (const char* loadAll = element->Attribute("loadAll")) {
    if (std::strcmp(loadAll, "true") == 0) manager->setLoadAllFlag(true);
    if (std::strcmp(loadAll, "false") == 0) manager->setLoadAllFlag(false);
  }
  for (const TiXmlElement* e = element->FirstChildElement("UIInclude"); e; e = e->NextSiblingElement("UIInclude")) {
    if (const TiXmlElement* included = lookUp(manager, "UIManager", e->Attribute("id"))) reloadTexts(resource, included, manager);
  }
  for (const TiXmlElement* e = element->FirstChildElement("UILayer"); e; e = e->NextSiblingElement("UILayer")) {
    UILayerPtr* entry = manager->findLayerPtr(TavWString(e->Attribute("id")));
    // An entry whose layer is not built has no text to refresh. With loadAll off, built layers
    // other than the active one are left alone too.
    if (!entry || !entry->m_pLayer || !entry->m_pElement) continue;
    if (!manager->isLoadAll() && entry->m_pLayer != manager->getActiveLayer()) continue;
    reloadLayerTexts(entry->m_pElement, entry->m_pLayer, manager);
  }
}

}  // namespace UILoader

namespace UIActorLoader {

UIActor* load(const TiXmlElement* element, UIActor* actor, UIManager* manager) {
  if (!element || !actor || !manager) {
    TAV_ASSERT_MSG(false, "null pointer passed to UIActorLoader::load");
    return actor;
  }
  ReadGuard guard(element, "UIActor inherit");
  if (!guard.entered()) return actor;
  if (const TiXmlElement* base = lookUp(manager, "UIActor", element->Attribute("inherit"))) load(base, actor, manager);
  UILoader::loadObject(element, actor, manager);
  // Without such children the call is skipped, and events read from a base element are not
  // touched.
  if (element->FirstChildElement("AnimEvent")) actor->readAnimEvents(element);
  const char* id = element->Attribute("id");
  // The first six characters choose the pick mode, case-sensitive: "STATIC_bg" becomes static,
  // "static_bg" normal. This runs after the attributes, so a "STATIC" actor ends disabled whatever
  // they set. A mode chosen from a base's id is replaced by this pass.
  if (id && std::strncmp(id, "STATIC", 6) == 0) {
    actor->setPickMode(UIActor::kPickStatic);
    actor->setEnabled(false);
  } else if (id && std::strncmp(id, "EFFECT", 6) == 0) {
    actor->setPickMode(UIActor::kPickEffect);
  } else {
    actor->setPickMode(UIActor::kPickNormal);
  }
  return actor;
}

}  // namespace UIActorLoader

void writeUIManagerXml(Serializer& serializer, UIManager* manager) {
  if (!manager || !serializer.isWriting()) return;
  serializer.beginElement("UIManager");
  serializer.writeAttribute("id", TavWStringToChar(manager->getId()).c_str());
  serializer.writeAttribute("initLayer", TavWStringToChar(manager->getInitLayer()).c_str());
  // Written as "true" whatever the manager's own flag says.
  serializer.writeAttribute("loadAll", "true");
  manager->getAnimLib()->serialize(serializer);
  manager->writeStyles(serializer);
  manager->writeEventHandlers(serializer);
  const auto& layers = manager->getLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) {
    // An entry without a built layer writes nothing, so the output holds only the layers that
    // exist at this moment.
    if (n->value.m_pLayer) n->value.m_pLayer->serialize(serializer);
  }
  serializer.endElement();
}
