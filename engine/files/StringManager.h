#pragma once
#include "engine/core/containers/List.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"

class StringResource;

// The loaded string tables, in the order they were created; the first table that knows a key
// gives its text. The list does not own the tables. A singleton made on the current heap; a
// failed allocation gives null.
class StringManager : public TavSingleton<StringManager, kHeapCurrent, true> {
public:

  void addStringResource(StringResource* table);
  void removeStringResource(StringResource* table);

  // The UTF-8 text of the first table (in list order) that holds key with a text, or null.
  const char* findString(const TavWString& key) const;
  // The text decoded from UTF-8 with each backslash-"n" pair turned into a line feed; true.
  // When no table knows the key, out becomes "NULL" and the result is false.
  bool getString(const TavWString& key, TavWString& out) const;

  const TavList<StringResource*>& getTables() const { return m_tables; }

private:
  friend class TavSingleton<StringManager, kHeapCurrent, true>;
  StringManager() {}
  TavList<StringResource*> m_tables;
};
