#pragma once
#include "engine/panes/UIBaseController.h"

class GxUIResource;
class TiXmlElement;

// A pane controller built from the XML element of its group (a "UIActor" element): the root
// pane "RootPane" with its "Animation" children (one of type "Show" and one of type "Hide" give
// the show and hide animations), the "UIGxActor" panes (class "GxActorUI" or "GxActorUIText")
// with their own animations, and the pointer panes "Cursor0" to "Cursor3". Its update ends a
// show or hide animation once the animation reports finished; at the end of a hide every pane
// is hidden again.
//
// Elements it cannot use (another class, a pane the layout does not have, an id already taken)
// are logged and skipped; the rest of the element is read.
class GxUIBaseController : public UIBaseController {
public:
  TAV_CLASS_NAME(GxUIBaseController)

  GxUIBaseController(State* owner, GxLayerUI* layer) : UIBaseController(owner, layer) {}

  void update(float dt, int32_t unused = 0) override;
  virtual void initFromXML(const TiXmlElement* element, GxUIResource* resource);

  const TavWString& getShowAnimation() const { return m_showAnimation; }
  const TavWString& getHideAnimation() const { return m_hideAnimation; }
};

// A pane controller whose texts come from the engine string table (EngineStrings): a key
// without a text gives the empty text.
class GxUIController : public GxUIBaseController {
public:
  TAV_CLASS_NAME(GxUIController)

  GxUIController(State* owner, GxLayerUI* layer) : GxUIBaseController(owner, layer) {}
  TavWString translateText(const TavWString& key) override;
};
