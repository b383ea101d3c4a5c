/*
 * Turns XML into pane layers, controllers and property tables. createLayer enters the layer in its
 * table before it deals with the controller, so a later failure can leave the layer there.
 * readLayerGroups only walks: it hands the "UILayer" elements to the visitor, starting with the
 * group it was given. translateTextPanes works on layers already filled, since it needs their
 * panes and localisation ids. The two number readers share childText, which tells a missing child
 * from an empty one.
 */
#include "engine/panes/PaneStateReaders.h"

#include <new>

#include <tinyxml.h>

#include "engine/core/containers/Array.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/GxUIResource.h"

namespace PaneStateReaders {

namespace {
const char* orEmpty(const char* text) { return text ? text : ""; }

// The first child of that tag: null when there is none; its text, or "" without text.
const char* childText(const TiXmlElement* element, const char* child, bool& present) {
  // A null element or tag counts as a missing child.
  const TiXmlElement* found = element && child ? element->FirstChildElement(child) : nullptr;
  present = found != nullptr;
  if (!found) return nullptr;
  // GetText gives null when the element's first node is not text, as in an empty element.
  // Returning "" keeps that case apart from a missing child.
  const char* text = found->GetText();
  return text ? text : "";
}
}  // namespace

GxLayerUI* createLayer(LayerTables& tables, const TiXmlElement* element, const char* id, const char* arcFile,
                       const char* layout) {
  const char* layerID = orEmpty(id);
  const char* layoutName = orEmpty(layout);
  const char* tag = orEmpty(tables.texts.tag);
  if (!arcFile) {
    logMessage("%s.arc filename is NULL for UILayer id='%s' and layout='%s'", orEmpty(tables.texts.missingArcPrefix),
               layerID, layoutName);
    return nullptr;
  }
  // The dynamic_cast gives null both for an unknown name and for a resource of another type, so
  // both are logged as not found.
  GxUIResource* resource =
      dynamic_cast<GxUIResource*>(ResourceManager::getInstance()->getResource(TavWString(arcFile)));
  if (!resource) logMessage("%s: Unable to find resource (.arc file) '%s'", tag, arcFile);

  SetHeap heap(kHeapSlowGfx);
  GxLayerUI* layer = new (std::nothrow) GxLayerUI();
  if (!layer) return nullptr;
  // setLayout fails exactly when the resource is null, so past this block resource can be used
  // without a test.
  if (!layer->setLayout(resource, TavWString(layoutName))) {
    delete layer;
    return nullptr;
  }
  const TavWString key(layerID);
  // The find must come first: on a hit, || skips the insert and the earlier layer stays. A failed
  // insert takes the same path, so the deleted layer is in no table.
  if (tables.layers.find(key) != tables.layers.end() || tables.layers.insert(layer, key) == tables.layers.end()) {
    logMessage("Duplicate key encountered (%s)", layerID);
    delete layer;
    return nullptr;
  }

  const TiXmlElement* actor = element ? element->FirstChildElement("UIActor") : nullptr;
  // A layer without an actor is still a valid result: it stays in the table, has no controller and
  // is returned.
  if (!actor) {
    logMessage("%s: no UIActors for UILayer id='%s' and layout='%s'\nDid you forget a <UIActor>...</UIActor> group?",
               tag, layerID, layoutName);
    return layer;
  }
  const TavWString controllerID(actor->Attribute("id"));
  // Tested before the controller is made, so there is nothing to undo. Null here does not mean
  // that the layer is gone: it can still be found in tables.layers.
  if (tables.controllers.find(controllerID) != tables.controllers.end()) {
    logMessage("Duplicate key encountered in XML (controller '%s')", TavWStringToChar(controllerID).c_str());
    return nullptr;  // the layer stays in the table
  }
  GxUIBaseController* controller = tables.makeController ? tables.makeController(tables.owner, layer) : nullptr;
  if (!controller) return layer;
  // The controller fills the layer first; the listener is attached only afterwards.
  controller->initFromXML(actor, resource);
  if (tables.listener) controller->addListener(tables.listener);
  // A controller that no table holds would have no owner, so it is deleted. The layer is returned
  // all the same, with the panes added to it.
  if (tables.controllers.insert(controller, controllerID) == tables.controllers.end()) delete controller;
  return layer;
}

namespace {
void readLayerGroups(const TiXmlElement* group, const XmlResource* resource, const char* inheritAttribute,
                     LayerVisitor& visitor, TavArray<const TiXmlElement*>& visited) {
  if (!group) return;
  // Groups are compared by element address. If A inherits from B and B from A, the walk visits A,
  // then B, then finds A in the list and stops, so the recursion ends.
  for (uint32_t i = 0; i < visited.size(); ++i) {
    if (visited[i] == group) {
      logMessage("Warning: \"%s\" comes back to UILayers id=\"%s\": the chain is cut", orEmpty(inheritAttribute),
                 orEmpty(group->Attribute("id")));
      return;
    }
  }
  visited.add(group);
  // A group's own layers come before the inherited ones. If the visitor passes them to
  // createLayer, which keeps the first layer of an id, the inheriting group's layer wins over its
  // parent's.
  for (const TiXmlElement* layer = group->FirstChildElement("UILayer"); layer;
       layer = layer->NextSiblingElement("UILayer")) {
    visitor.onLayer(layer);
  }
  const char* inherits = inheritAttribute ? group->Attribute(inheritAttribute) : nullptr;
  if (!inherits) return;
  // An empty name is not looked up and ends in the warning below, while a missing attribute ends
  // the chain silently.
  const TiXmlElement* parent =
      resource && *inherits ? resource->getElement(TavWString("UILayers"), TavWString(inherits)) : nullptr;
  if (parent) {
    readLayerGroups(parent, resource, inheritAttribute, visitor, visited);
  } else {
    logMessage("Warning: can't find the inherited element: inheritFrom=\"%s\"", inherits);
  }
}
}  // namespace

void readLayerGroups(const TiXmlElement* group, const XmlResource* resource, const char* inheritAttribute,
                     LayerVisitor& visitor) {
  // The list lasts for one walk, so a later call can visit the same groups again.
  TavArray<const TiXmlElement*> visited;
  readLayerGroups(group, resource, inheritAttribute, visitor, visited);
}

void translateTextPanes(LayerMap& layers, StringLookup lookup, bool logFailures) {
  if (!lookup) return;
  for (auto* node = layers.begin(); node != layers.end(); node = layers.next(node)) {
    if (!node->value) continue;
    GxLayerUI::PaneMap& panes = node->value->getPanes();
    for (auto* pane = panes.begin(); pane != panes.end(); pane = panes.next(pane)) {
      GxActorUI* actor = pane->value;
      // The type test also makes the cast to GxActorUIText below valid.
      if (!actor || actor->getPaneType() != GxActorUI::kPaneText || !actor->getLocID()) continue;
      if (actor->getLocID()->isEmptyString()) continue;
      const TavWString text = lookup(*actor->getLocID());
      // An empty answer leaves the pane with the text it had.
      if (!text.isEmptyString()) {
        static_cast<GxActorUIText*>(actor)->setText(text, true);
      } else if (logFailures) {
        logMessage("%s:", "TW UI TRANSLATION FAILED");
        logMessage("@ %s: %d", __FILE__, __LINE__);
      }
    }
  }
}

void readProperties(PropertyMap& properties, const TiXmlElement* element) {
  if (!element) return;
  // Children go first so that attributes win: with a child "volume" of value "3" and an attribute
  // volume="5" on the element, the table ends with "5". Children without a "value" attribute are
  // passed over.
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (const char* value = child->Attribute("value")) {
      setProperty(properties, TavWString(child->Value()), TavWString(value));
    }
  }
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    setProperty(properties, TavWString(attribute->Name()), TavWString(attribute->Value()));
  }
}

void setProperty(PropertyMap& properties, const TavWString& name, const TavWString& value) {
  auto* node = properties.find(name);
  if (node != properties.end()) {
    node->value = value;
  } else {
    // insert takes the value first and the key second, here and in copyProperties. Both are
    // TavWString, so swapped arguments would still compile.
    properties.insert(value, name);
  }
}

void copyProperties(const PropertyMap& source, PropertyMap& target) {
  // Clearing first makes target an exact copy instead of a merge. The two must be different
  // tables, or the source would be emptied before it is read.
  target.clear();
  for (auto* node = source.begin(); node != source.end(); node = source.next(node)) {
    target.insert(node->value, node->key);
  }
}

float readFloatChild(const TiXmlElement* element, const char* child) {
  bool present = false;
  const char* text = childText(element, child, present);
  if (!present) {
    logMessage("Expected text element %s not found", orEmpty(child));
    return 0.0f;
  }
  // A child that is present but empty arrives here as "" and is not logged; "2.5" gives 2.5.
  return stringToFloat(text);
}

int32_t readIntChild(const TiXmlElement* element, const char* child) {
  bool present = false;
  const char* text = childText(element, child, present);
  if (!present) {
    logMessage("Expected text element %s not found", orEmpty(child));
    return 0;
  }
  return stringToInt(text);
}

}  // namespace PaneStateReaders
