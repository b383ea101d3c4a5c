#pragma once
// Shared set-up of the fuzz entry points that feed bytes to resources: the resource types and
// XML root tags registered once, as the game does at start-up, and bytes handed to the resource
// manager as a resource of a given id.
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "fuzz/FuzzSupport.h"

// The resource modules and the engine's XML root tags, once per process.
inline void tavFuzzStartResources() {
  static bool done = false;
  if (done) return;
  done = true;
  initResourceModule();
  initPlatformModule();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
}

// Copies the bytes into a resource buffer and loads them as the resource resID (its type from
// the id's extension), replacing any resource of that id.
inline void tavFuzzAssignResource(const char* resID, const void* bytes, size_t size) {
  void* buffer = allocateResourceBuffer(size);
  TAV_FUZZ_CHECK(buffer != nullptr);
  if (size) std::memcpy(buffer, bytes, size);
  ResourceManager::getInstance()->assignData(TavWString(resID), buffer, size);
}

// Parses the bytes as XML the way the resource layer hands text to the parser: a document nested
// deeper than the layer accepts is refused, and the text ends in the parser's zero padding. True
// when there is a root element.
inline bool tavFuzzParseXml(const uint8_t* data, size_t size, TiXmlDocument& doc) {
  XmlResource::parseText(doc, data, size);
  return doc.RootElement() != nullptr;
}
