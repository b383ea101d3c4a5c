#include "engine/files/StringManager.h"

#include <new>

#include "engine/core/object/Assert.h"
#include "engine/files/StringResource.h"

void StringManager::addStringResource(StringResource* table) {
  if (!table) {
    TAV_LOG_AT("StringManager: trying to add NULL StringResource");
    return;
  }
  m_tables.pushBack(table);
}

void StringManager::removeStringResource(StringResource* table) {
  if (!m_tables.remove(table)) TAV_LOG_AT("StringManager: Failed To remove StringResource");
}

const char* StringManager::findString(const TavWString& key) const {
  for (auto* node = m_tables.begin(); node != m_tables.end(); node = m_tables.next(node)) {
    if (const char* text = node->value->lookup(key)) return text;
  }
  return nullptr;
}

bool StringManager::getString(const TavWString& key, TavWString& out) const {
  const char* text = findString(key);
  if (!text) {
    out = "NULL";
    return false;
  }
  TavWString decoded(text);
  // Each backslash followed by "n" becomes one line feed. A line feed never forms a new pair
  // with its neighbours, so one pass from the front does what repeated replacing would.
  const uint32_t length = decoded.length();
  bool any = false;
  for (uint32_t i = 0; i + 1 < length; ++i) {
    if (decoded.charAt(i) == '\\' && decoded.charAt(i + 1) == 'n') {
      any = true;
      break;
    }
  }
  if (!any) {
    out = decoded;
    return true;
  }
  TavArray<uint16_t> units;
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t unit = decoded.charAt(i);
    if (unit == '\\' && i + 1 < length && decoded.charAt(i + 1) == 'n') {
      units.add(static_cast<uint16_t>('\n'));
      ++i;
    } else {
      units.add(unit);
    }
  }
  units.add(0);
  out = TavWString(units.data());
  return true;
}
