/*
 * Holds the UI's styles, commands and event handlers, writes them as XML and splits raw comma
 * lists and quoted lines. Styles and handler sets store plain pointers, and an owner field in each
 * element decides whether the holder deletes it and whether it writes it. Writing runs from the
 * keyed registries down through each set to its elements, and every level that emits something
 * first checks that the serializer is writing. Removing a set from a registry deletes it, so
 * pointers found earlier end there.
 */
#include <cstring>
#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UICommon.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIParsers.h"

namespace {

// The converter is a temporary, so the character pointer handed over is good only until this call
// returns.
void writeText(Serializer& serializer, const char* name, const TavWString& value) {
  serializer.writeAttribute(name, TavWStringToChar(value).c_str());
}

}  // namespace

// UIAttribute

void UIAttribute::writeXml(Serializer& serializer) const {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIAttribute");
  writeText(serializer, "name", m_name);
  writeText(serializer, "value", m_value);
  serializer.endElement();
}

bool UIAttribute::asBool() const { return m_value.toLower() == "true" || m_value == "1"; }

void UIAttribute::asStringArray(TavArray<TavWString>& out) const {
  // For "a,,b," there are four fields: "a", empty, "b" and empty. parseStringArray gives three for
  // the same text.
  const int32_t count = m_value.countFields(',');
  for (int32_t n = 0; n < count; ++n) out.add(m_value.getField(n, ','));
}

void UIAttribute::asRealArray(TavArray<float>& out) const {
  const int32_t count = m_value.countFields(',');
  for (int32_t n = 0; n < count; ++n) out.add(m_value.getField(n, ',').toFloat());
}

// UIStyle

UIStyle::~UIStyle() {
  // Reads the owner of every attribute, borrowed ones included, so a borrowed attribute must still
  // exist when this style is destroyed.
  for (uint32_t i = 0; i < m_attributes.size(); ++i) release(m_attributes[i]);
}

// An attribute without an owner may sit in one style only, since each style holding it would
// delete it.
void UIStyle::release(UIAttribute* attribute) {
  if (attribute->m_pOwner == this || attribute->m_pOwner == nullptr) delete attribute;
}

// Without a copy the caller's pointer is stored and its owner field stays as it was, so adding an
// attribute does not by itself change who deletes it.
UIAttribute* UIStyle::adopt(UIAttribute* attribute, bool copy) {
  if (!copy) return attribute;
  // A failed allocation comes back as null, which addAttribute and setAttribute test before they
  // add.
  UIAttribute* owned = new (std::nothrow) UIAttribute(*attribute, this);
  if (!owned) TAV_ASSERT_MSG(false, "new attribute failed");
  return owned;
}

// With color=red held, adding color=blue keeps both, while a second color=red is ignored and stays
// with the caller.
void UIStyle::addAttribute(UIAttribute* attribute, bool copy) {
  if (!attribute) return;
  for (uint32_t i = 0; i < m_attributes.size(); ++i) {
    const UIAttribute* held = m_attributes[i];
    if (held->m_name != attribute->m_name) continue;
    if (held == attribute || held->m_value == attribute->m_value) return;
  }
  if (UIAttribute* added = adopt(attribute, copy)) m_attributes.add(added);
}

// With a=1, a=2, a=3 held, setting a=9 at n=2 gives a=1, a=3, a=9. Setting a=3 at n=2 also
// replaces a=2, because the scan stops there and never compares the later a=3. An n below 1
// matches no count, so the attribute is appended.
bool UIStyle::setAttribute(UIAttribute* attribute, bool copy, int32_t n) {
  if (!attribute) return false;
  int32_t count = 0;
  for (uint32_t i = 0; i < m_attributes.size(); ++i) {
    UIAttribute* held = m_attributes[i];
    if (held->m_name != attribute->m_name) continue;
    if (held == attribute || held->m_value == attribute->m_value) return false;
    if (++count == n) {
      // The slot goes before the attribute is released, so the list never holds a deleted pointer.
      // A borrowed attribute is only dropped from the list.
      m_attributes.remove(i);
      release(held);
      break;
    }
  }
  if (UIAttribute* added = adopt(attribute, copy)) m_attributes.add(added);
  return true;
}

UIAttribute* UIStyle::getAttribute(const TavWString& name, int32_t n) const {
  int32_t count = 0;
  for (uint32_t i = 0; i < m_attributes.size(); ++i) {
    // The count rises only on a name match, because && skips the increment otherwise. An n below 1
    // therefore finds nothing.
    if (m_attributes[i]->m_name == name && ++count == n) return m_attributes[i];
  }
  return nullptr;
}

UIAttribute* UIStyle::getAttribute(const char* name, int32_t n) const {
  return getAttribute(TavWString(name), n);
}

// Passing the style itself changes nothing, since addAttribute finds each attribute already held.
void UIStyle::addAttributes(const UIStyle& other, bool copy) {
  for (uint32_t i = 0; i < other.m_attributes.size(); ++i) addAttribute(other.m_attributes[i], copy);
}

// Each one replaces the first of its name. If the other style has a=1 then a=2 and this one holds
// at most one a, only a=2 remains.
void UIStyle::setAttributes(const UIStyle& other, bool copy) {
  for (uint32_t i = 0; i < other.m_attributes.size(); ++i) setAttribute(other.m_attributes[i], copy, 1);
}

void UIStyle::writeXml(Serializer& serializer) const {
  if (!serializer.isWriting()) return;
  for (uint32_t i = 0; i < m_attributes.size(); ++i) {
    const UIAttribute* attribute = m_attributes[i];
    // Narrower than release(): an attribute without an owner is deleted with the style but not
    // written.
    if (attribute->isOwnedBy(this) && !attribute->m_name.isEmptyString()) attribute->writeXml(serializer);
  }
}

// UICommand

int32_t UICommand::getParamAsInt() const { return m_pParam ? stringToInt(m_pParam) : 0; }
// Null is answered here, so stringToFloat is called only with a real text.
float UICommand::getParamAsFloat() const { return m_pParam ? stringToFloat(m_pParam) : 0.0f; }
bool UICommand::getParamAsBool() const { return m_pParam && std::strcmp(m_pParam, "true") == 0; }

void UICommand::writeXml(Serializer& serializer) const {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UICommand");
  writeText(serializer, "command", m_command);
  if (!m_target.isEmptyString()) writeText(serializer, "target", m_target);
  const TavWString param = getParam();
  if (!param.isEmptyString()) writeText(serializer, "param", param);
  serializer.endElement();
}

// UIEventHandler

UIEventHandler::UIEventHandler(const UIEventHandler& other, UIEventHandlers* owner)
    : m_event(other.m_event), m_pParam(other.m_pParam), m_pOwner(owner) {
  // The destructor deletes the commands, so two handlers sharing one would delete it twice. The
  // param pointers inside the copies are still shared.
  for (uint32_t i = 0; i < other.m_commands.size(); ++i) m_commands.add(new UICommand(*other.m_commands[i]));
}

UIEventHandler::~UIEventHandler() {
  for (uint32_t i = 0; i < m_commands.size(); ++i) delete m_commands[i];
}

void UIEventHandler::writeXml(Serializer& serializer) const {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIEventHandler");
  writeText(serializer, "event", m_event);
  const TavWString param = getParam();
  if (!param.isEmptyString()) writeText(serializer, "param", param);
  // Written before endElement so that the commands nest inside this handler's element.
  for (uint32_t i = 0; i < m_commands.size(); ++i) m_commands[i]->writeXml(serializer);
  serializer.endElement();
}

// UIEventHandlers

UIEventHandlers::~UIEventHandlers() {
  // The owner is read from borrowed handlers too, so the set they came from must still hold them
  // alive at this point.
  for (uint32_t i = 0; i < m_handlers.size(); ++i) {
    UIEventHandler* handler = m_handlers[i];
    if (handler->m_pOwner == this || handler->m_pOwner == nullptr) delete handler;
  }
}

void UIEventHandlers::addHandlers(const UIEventHandlers& other) {
  // Read the count once: a set that borrows from itself doubles, it does not loop.
  const uint32_t count = other.m_handlers.size();
  for (uint32_t i = 0; i < count; ++i) m_handlers.add(other.m_handlers[i]);
}

void UIEventHandlers::writeXml(Serializer& serializer) const {
  if (!serializer.isWriting()) return;
  for (uint32_t i = 0; i < m_handlers.size(); ++i) {
    const UIEventHandler* handler = m_handlers[i];
    // A handler without an owner is left out, although the destructor deletes it.
    if (handler->m_pOwner == this && !handler->m_event.isEmptyString()) handler->writeXml(serializer);
  }
}

// UIListener

void UIListener::registerWith(UIManager* manager) {
  if (manager) manager->addListener(static_cast<UIListener*>(this));
}

void UIListener::unregisterFrom(UIManager* manager) {
  if (manager) manager->removeListener(static_cast<UIListener*>(this));
}

// UICommon

UICommon::~UICommon() {
  // Only the values are deleted during the walk; the nodes stay linked, so next(node) can still be
  // read.
  for (StyleMap::Node* node = m_styles.begin(); node != m_styles.end(); node = m_styles.next(node)) delete node->value;
  for (HandlersMap::Node* node = m_handlers.begin(); node != m_handlers.end(); node = m_handlers.next(node))
    delete node->value;
}

void UICommon::writeXml(Serializer& serializer) {
  writeStyles(serializer);
  writeEventHandlers(serializer);
}

void UICommon::writeStyles(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  for (StyleMap::Node* node = m_styles.begin(); node != m_styles.end(); node = m_styles.next(node)) {
    // Counts borrowed attributes as well, so a style holding nothing but those gives an element
    // with an id and no content.
    if (node->value->getAttributeCount() == 0) continue;
    serializer.beginElement("UIStyle");
    writeText(serializer, "id", node->key);
    node->value->writeXml(serializer);
    serializer.endElement();
  }
}

void UICommon::writeEventHandlers(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  for (HandlersMap::Node* node = m_handlers.begin(); node != m_handlers.end(); node = m_handlers.next(node)) {
    serializer.beginElement("UIEventHandlers");
    writeText(serializer, "id", node->key);
    node->value->writeXml(serializer);
    serializer.endElement();
  }
}

// The style must not be null: writeStyles uses each stored value without a test. The duplicate
// check goes through the virtual findStyle, whereas removeStyle searches the map directly, so
// overriding findStyle affects adding but not removing.
bool UICommon::addStyle(UIStyle* style, const TavWString& key) {
  if (findStyle(key)) {
    TAV_ASSERT_MSG(false, "Failed to add the UIStyle because a UIStyle with the same key already exists");
    return false;
  }
  return m_styles.insert(style, key) != m_styles.end();
}

bool UICommon::removeStyle(const TavWString& key) {
  StyleMap::Node* node = m_styles.find(key);
  if (node == m_styles.end()) return false;
  // Erasing the node does not free the style, so it is deleted first, through the pointer the node
  // still holds.
  delete node->value;
  return m_styles.erase(node);
}

UIStyle* UICommon::findStyle(const TavWString& key) const {
  StyleMap::Node* node = m_styles.find(key);
  return node == m_styles.end() ? nullptr : node->value;
}

bool UICommon::addEventHandlers(UIEventHandlers* handlers, const TavWString& key) {
  if (findEventHandlers(key)) {
    TAV_ASSERT_MSG(false, "Failed to add the UIEventHandlers because a UIEventHandlers with the same key already exists");
    return false;
  }
  return m_handlers.insert(handlers, key) != m_handlers.end();
}

// Deletes the handlers the set owns along with it, so sets that borrowed them through addHandlers
// must be destroyed before this call.
bool UICommon::removeEventHandlers(const TavWString& key) {
  HandlersMap::Node* node = m_handlers.find(key);
  if (node == m_handlers.end()) return false;
  delete node->value;
  return m_handlers.erase(node);
}

UIEventHandlers* UICommon::findEventHandlers(const TavWString& key) const {
  HandlersMap::Node* node = m_handlers.find(key);
  return node == m_handlers.end() ? nullptr : node->value;
}

// Comma lists

namespace {

// Passes each item as a pointer and a length, because the item ends at a comma and not at a
// terminator. "a,,b," gives "a", an empty item and "b"; the loop ends at the terminator, so a
// trailing comma adds nothing.
template <class F>
void forEachItem(const char* text, F item) {
  if (!text) return;
  const char* start = text;
  while (*start) {
    const char* comma = std::strchr(start, ',');
    if (!comma) {
      item(start, std::strlen(start));
      return;
    }
    item(start, static_cast<size_t>(comma - start));
    start = comma + 1;
  }
}

}  // namespace

void parseStringArray(const char* text, TavArray<TavWString>& out) {
  forEachItem(text, [&out](const char* item, size_t length) { out.add(TavWString(item, length)); });
}

void parseRealArray(const char* text, TavArray<float>& out) {
  forEachItem(text, [&out](const char* item, size_t length) {
    // stringToFloat reads a terminated text: the item is copied out first.
    TavArray<char> buffer;
    // One place more than the item for the terminator: "12.5" needs five. An empty item becomes an
    // empty text.
    buffer.setSize(static_cast<uint32_t>(length + 1));
    std::memcpy(buffer.data(), item, length);
    buffer[static_cast<uint32_t>(length)] = '\0';
    out.add(stringToFloat(buffer.data()));
  });
}

// Collects quoted items until a closing quote is directly followed by a line break, then returns
// the offset two past that quote. For "ab","c" and a carriage return plus line feed it returns 9,
// the index of the line feed; a call starting there skips it while looking for a quote. On -1,
// items already found stay in the list, as happens for a last line without a line break.
int32_t parseLineString(const char* text, TavArray<TavWString>& out) {
  if (!text) return -1;
  const char* cursor = text;
  for (;;) {
    const char* open = std::strchr(cursor, '"');
    if (!open || open[1] == '\0') return -1;
    // Starts two past the opening quote, so an item has at least one character. The test above for
    // a terminator keeps this start inside the text.
    const char* close = std::strchr(open + 2, '"');
    if (!close) return -1;
    out.add(TavWString(open + 1, static_cast<size_t>(close - open - 1)));
    if (close[1] == '\r' || close[1] == '\n') return static_cast<int32_t>(close + 2 - text);
    cursor = close + 1;
  }
}
