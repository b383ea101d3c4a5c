#pragma once

// Small helpers the game's screens share for their UI layers, actors and attributes. Each screen
// once kept a private copy; they live here once.

#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"

namespace gameui {

// The layer a UI manager's entry holds; null for no entry.
inline UILayer* layerOf(UILayerPtr* entry) { return entry ? entry->m_pLayer : nullptr; }

// Whether the layer is among the graphics manager's active layers.
inline bool isActiveLayer(GraphicsManager* graphics, GxLayer* layer) {
  const TavList<GxLayer*>& list = graphics->getActiveLayers();
  return list.find(layer) != list.end();
}

// Takes the layer out of the graphics manager's active layers when it is there.
inline void removeLayerFromGraphics(UILayer* layer) {
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (!graphics || !layer) return;
  if (isActiveLayer(graphics, layer)) graphics->removeLayer(layer);
}

// A fresh copy of the library's animation on the actor, unpaused and rewound (as "playAnim").
inline void playAnim(UIActor* actor, const GxAnim* anim) {
  if (!actor || !anim) return;
  actor->setAnim(anim);
  if (GxAnim2DAttribute* own = actor->getAnim()) {
    own->setPaused(false);
    own->rewind();
  }
}

// The text of an object's attribute; empty when the object or the attribute is missing.
inline TavWString attrOf(const UIObject* object, const char* name) {
  UIAttribute* attribute = object ? object->getAttribute(name) : nullptr;
  return attribute ? attribute->m_value : TavWString();
}

// Sets (or adds) an attribute of the object; nothing for no object.
inline void setAttr(UIObject* object, const char* name, const TavWString& value) {
  if (!object) return;
  UIAttribute attribute{TavWString(name), value};
  object->setAttribute(&attribute);
}

// Whether the list holds the value.
inline bool listHolds(const TavArray<TavWString>& list, const TavWString& value) {
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == value) return true;
  }
  return false;
}

// The one-character screen name that matches no screen: nothing stays visible beneath.
inline TavWString belowNothing() { return TavWString(static_cast<uint16_t>(0xFFFF)); }

}  // namespace gameui
