#pragma once
#include <cstddef>

#include "engine/files/DataResource.h"
#include "engine/files/JOM.h"

// A JSON data file (".json", ".jsn"): its text is parsed into a JOM document when it loads. A
// file that does not parse still loads; its document then has no root, which callers check
// before they read values.
class JSONResource : public DataResource {
public:
  JSONResource();
  ~JSONResource() override;

  TAV_CLASS_NAME(JSONResource)

  // Takes ownership of the bytes (no copy, no terminator added) and parses them, reading at
  // most size bytes and stopping at a 0 byte.
  bool load(void* data, size_t size) override;
  void unload() override;

  // The parsed document, or null when unloaded.
  JOM* getDocument() const { return m_pDocument; }

private:
  JOM* m_pDocument;
};

// Registers the class with the class factory and the extensions "json" and "jsn" with the
// resource manager (part of the platform module's start-up), and the reverse.
void registerJSONResourceType();
void unregisterJSONResourceType();
