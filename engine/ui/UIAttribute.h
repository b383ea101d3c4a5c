#pragma once
// Named UI values and the styles that hold them.
//
// An attribute's value is text; the raw value, when set, points into the parsed XML document it
// was read from (owned by that document, valid while its XML resource stays loaded) and is
// never copied. Ownership: a style deletes the attributes it owns and those nobody owns (null
// owner); attributes owned by another style are only borrowed.
//
// Both write themselves through a Serializer's element interface, only when it is writing.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

class Serializer;
class UIStyle;

class UIAttribute {
public:
  explicit UIAttribute(UIStyle* owner = nullptr) : m_pRawValue(nullptr), m_pOwner(owner) {}
  UIAttribute(const TavWString& name, const TavWString& value, UIStyle* owner = nullptr)
      : m_name(name), m_value(value), m_pRawValue(nullptr), m_pOwner(owner) {}
  // Name and value copied; a copy never has a raw value.
  UIAttribute(const UIAttribute& other, UIStyle* owner)
      : m_name(other.m_name), m_value(other.m_value), m_pRawValue(nullptr), m_pOwner(owner) {}
  UIAttribute(const UIAttribute&) = delete;
  UIAttribute& operator=(const UIAttribute&) = delete;
  virtual ~UIAttribute() {}

  // Element "UIAttribute" with "name" and "value".
  virtual void writeXml(Serializer& serializer) const;

  int32_t asInt() const { return m_value.toInt(); }
  float asFloat() const { return m_value.toFloat(); }
  // "true" in any letter case, or "1".
  bool asBool() const;
  // The comma-separated items, appended: not trimmed, an empty item between two commas kept, a
  // trailing comma giving a trailing empty item, nothing for an empty value.
  void asStringArray(TavArray<TavWString>& out) const;
  void asRealArray(TavArray<float>& out) const;
  const char* getRawValue() const { return m_pRawValue; }
  bool isOwnedBy(const UIStyle* style) const { return m_pOwner == style; }

  TavWString m_name;          // compared exactly
  TavWString m_value;
  const char* m_pRawValue;    // into the XML document, or null
  UIStyle* m_pOwner;          // the style that deletes it, or null
};

// A named, ordered set of attributes. Several attributes may share a name (with different
// values); lookups count same-named attributes from the front.
class UIStyle {
public:
  UIStyle() {}
  UIStyle(const UIStyle&) = delete;
  UIStyle& operator=(const UIStyle&) = delete;
  virtual ~UIStyle();

  virtual const TavWString& getId() const { return m_id; }
  virtual void setId(const TavWString& id) { m_id = id; }
  // Every attribute it owns with a non-empty name, in order; no element of its own.
  virtual void writeXml(Serializer& serializer) const;

  // Appends the attribute (copy false) or an owned copy (copy true), unless an attribute of the
  // same name is that attribute or has an equal value.
  void addAttribute(UIAttribute* attribute, bool copy);
  // Replaces the n-th attribute of the same name (1-based; the replacement goes to the end), or
  // appends when there are fewer than n. False, changing nothing, when one of the same-named
  // attributes up to the n-th is the given one or has an equal value.
  bool setAttribute(UIAttribute* attribute, bool copy, int32_t n);
  // The n-th (1-based) attribute of that name (UTF-8), or null.
  UIAttribute* getAttribute(const char* name, int32_t n = 1) const;
  UIAttribute* getAttribute(const TavWString& name, int32_t n = 1) const;
  void addAttributes(const UIStyle& other, bool copy);
  void setAttributes(const UIStyle& other, bool copy);

  uint32_t getAttributeCount() const { return m_attributes.size(); }
  UIAttribute* getAttributeAt(uint32_t index) const { return m_attributes[index]; }

private:
  UIAttribute* adopt(UIAttribute* attribute, bool copy);
  void release(UIAttribute* attribute);

  TavArray<UIAttribute*> m_attributes;  // insertion order
  TavWString m_id;
};
