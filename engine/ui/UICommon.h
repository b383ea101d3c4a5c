#pragma once
// The common base of UIManager and UIObject: an id and registries of styles and of event-handler
// sets by key, both owned.
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"

class Serializer;

class UICommon {
public:
  using StyleMap = TavMap<UIStyle*, TavWString>;
  using HandlersMap = TavMap<UIEventHandlers*, TavWString>;

  UICommon() {}
  UICommon(const UICommon&) = delete;
  UICommon& operator=(const UICommon&) = delete;
  virtual ~UICommon();

  virtual const TavWString& getId() const { return m_id; }
  virtual void setId(const TavWString& id) { m_id = id; }
  // writeStyles, then writeEventHandlers.
  virtual void writeXml(Serializer& serializer);
  // A "UIStyle" element with "id" = key for each registered style holding any attribute.
  virtual void writeStyles(Serializer& serializer);
  // A "UIEventHandlers" element with "id" = key for each registered set, empty ones included.
  virtual void writeEventHandlers(Serializer& serializer);
  // Takes ownership and returns true; on a taken key asserts, stores nothing and returns false
  // (the caller keeps the style). The style's own id is not consulted.
  virtual bool addStyle(UIStyle* style, const TavWString& key);
  virtual bool removeStyle(const TavWString& key);
  virtual UIStyle* findStyle(const TavWString& key) const;
  virtual bool addEventHandlers(UIEventHandlers* handlers, const TavWString& key);
  virtual bool removeEventHandlers(const TavWString& key);
  virtual UIEventHandlers* findEventHandlers(const TavWString& key) const;

protected:
  TavWString m_id;

private:
  StyleMap m_styles;
  HandlersMap m_handlers;
};
