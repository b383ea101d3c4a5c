/*
 * Turns the parsed document of an XML string file into a map from id to text and answers lookups
 * from it. The base class parses first, then fillTable walks the elements below the root's first
 * child. The values are pointers into the document, so the map has to be emptied whenever the
 * document goes.
 */
#include "engine/files/StringResource.h"

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/files/StringManager.h"

StringResource::StringResource() {
  if (StringManager* manager = StringManager::getInstance()) manager->addStringResource(this);
}

StringResource::~StringResource() {
  if (StringManager* manager = StringManager::getInstance()) manager->removeStringResource(this);
  // The texts point into the document: empty the table before the document goes.
  m_table.clear();
}

// XmlResource::load also gets here, through the virtual call, when it gives up on a file early,
// for example when memory runs out.
void StringResource::unload() {
  m_table.clear();
  XmlResource::unload();
}

bool StringResource::load(void* data, size_t size) {
  bool loaded = XmlResource::load(data, size);
  fillTable();
  // The result is that of the XML load alone: a document without entries still gives true.
  return loaded;
}

void StringResource::fillTable() {
  TiXmlDocument* document = getDocument();
  if (!document) {
    TAV_LOG_AT("StringResource: Failed to Load XmlDocument");
    return;
  }
  TiXmlElement* root = document->RootElement();
  if (!root) {
    TAV_LOG_AT("StringResource: Failed to find Root Element");
    return;
  }
  TiXmlElement* strings = root->FirstChildElement();
  if (!strings) {
    TAV_LOG_AT("StringResource: Failed to find Strings Element");
    return;
  }
  for (TiXmlElement* entry = strings->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
    const char* id = entry->Attribute("id");
    if (!id) {
      TAV_LOG_AT("StringResource: Fail to find Attribute id");
      continue;
    }
    // A key that occurs twice keeps its first entry (the map refuses the second).
    m_table.insert(entry->Attribute("text"), TavWString(id));
  }
}

const char* StringResource::lookup(const TavWString& key) const {
  auto* node = m_table.find(key);
  if (node == m_table.end()) return nullptr;
  return node->value;
}
