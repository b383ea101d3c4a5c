#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"

class GxLayerUI;
class GxUIBaseController;
class State;
class TiXmlElement;
class UIBaseListener;
class XmlResource;

// The readers that the two pane-layout states (the screen-flow screens and the engine's scene
// states) share: building pane layers and their controllers from "UILayer" elements, walking
// "UILayers" groups with their inheritance, translating text panes, the property tables of the
// sound description and the text of child elements.
//
// Layer building. A "UILayer" gives "id", "arcFile" (the resource of its ".arc" layout archive)
// and "layout". Without an archive name nothing is built; a missing archive resource is logged
// and the layout then fails, so nothing is built either. A layer id already in the table is
// logged and the new layer deleted (the table keeps the first). The first "UIActor" child becomes
// the layer's controller, entered under the actor's "id" and listening back to the state; an id
// already taken is logged, no controller is made and the answer is null (the layer stays).
// Every error is a log line: these are data errors, never a halt.
namespace PaneStateReaders {

using LayerMap = TavMap<GxLayerUI*, TavWString>;
using ControllerMap = TavMap<GxUIBaseController*, TavWString>;
using PropertyMap = TavMap<TavWString, TavWString>;
using ControllerMaker = GxUIBaseController* (*)(State* owner, GxLayerUI* layer);
using StringLookup = TavWString (*)(const TavWString& id);

// How one state spells its layer messages: the tag that starts them ("TW GxActorUI") and the
// text put before the missing-archive line (may be empty).
struct LayerTexts {
  const char* tag;
  const char* missingArcPrefix;
};

// The tables a layer is entered into and who owns what is made.
struct LayerTables {
  LayerMap& layers;
  ControllerMap& controllers;
  State* owner;
  UIBaseListener* listener;
  ControllerMaker makeController;
  LayerTexts texts;
};

GxLayerUI* createLayer(LayerTables& tables, const TiXmlElement* element, const char* id, const char* arcFile,
                       const char* layout);

// Called for each "UILayer" of a group walk, in document order.
class LayerVisitor {
public:
  virtual ~LayerVisitor() {}
  virtual void onLayer(const TiXmlElement* layer) = 0;
};

// Visits the "UILayer" children of group, then those of the "UILayers" element of resource
// whose id the group's inheritAttribute names, and so on. A group reached a second time is
// logged and the chain cut there; a named group that resource lacks logs
// "Warning: can't find the inherited element: inheritFrom=\"%s\"".
void readLayerGroups(const TiXmlElement* group, const XmlResource* resource, const char* inheritAttribute,
                     LayerVisitor& visitor);

// Every text pane with a localisation id gets the looked-up text when it is not empty; with
// logFailures an empty text writes "TW UI TRANSLATION FAILED" and where the pane is.
void translateTextPanes(LayerMap& layers, StringLookup lookup, bool logFailures);

// Properties: first every child element with a "value" attribute (tag -> value), then every
// attribute of the element; a later setting of a name replaces the earlier one.
void readProperties(PropertyMap& properties, const TiXmlElement* element);
void setProperty(PropertyMap& properties, const TavWString& name, const TavWString& value);
void copyProperties(const PropertyMap& source, PropertyMap& target);

// The text of the first child element of that tag as a number; a missing child logs
// "Expected text element %s not found" and gives 0, a child without text gives 0.
float readFloatChild(const TiXmlElement* element, const char* child);
int32_t readIntChild(const TiXmlElement* element, const char* child);

}  // namespace PaneStateReaders
