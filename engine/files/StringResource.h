#pragma once
#include <cstddef>

#include "engine/core/containers/Map.h"
#include "engine/files/XmlResource.h"

// A string table (".str"): an XML file whose root's first child element holds one element per
// entry, each with the attributes "id" (the key) and "text" (UTF-8). Element names are free.
// Every table joins the StringManager when it is created and leaves it when it is deleted.
class StringResource : public XmlResource {
public:
  StringResource();
  ~StringResource() override;

  TAV_CLASS_NAME(StringResource)

  void unload() override;
  bool load(void* data, size_t size) override;

  // The UTF-8 text stored under key, or null when the key is absent or its entry had no text.
  // The text lives in this table's document: valid while the table stays loaded.
  virtual const char* lookup(const TavWString& key) const;

  uint32_t getEntryCount() const { return m_table.count(); }

private:
  void fillTable();

  TavMap<const char*, TavWString> m_table;
};
