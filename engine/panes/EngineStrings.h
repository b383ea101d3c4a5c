#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"

class TiXmlElement;
class XmlResource;

// The engine states' table of localised texts, read once per program run from
// "Common/Strings.xml": the first "Strings" element, then the "Strings" element with id "Menu".
// Each "String" child gives an "id" and a "text" in which the two characters backslash and n
// stand for a line break. A second "String" with an id already in the table is logged and the
// first text stays. The table and its loaded flag are program-wide (main thread only); the
// table lives to the end of the program.
//
// A text may carry up to four numeric variables: formatText fills the first "%{varN}" with the
// decimal value N and then turns the first "%{sN}" into "s", or removes it when the value is 1.
class EngineStrings {
public:
  using Table = TavMap<TavWString, TavWString>;

  static const char* const kFileName;  // "Common/Strings.xml"

  // Reads the file through the ResourceManager unless a load already ran. Only a state with its
  // own State element reads (hasStateElement); the flag is set whatever happened, so a file that
  // is missing, or that changes later, is not read again in this run.
  static void loadStrings(bool hasStateElement);
  // The same on a resource already at hand (null reads nothing).
  static void loadStrings(const XmlResource* strings);
  // Enters the "String" children of group (null: nothing).
  static void readStrings(const TiXmlElement* group);
  // Replaces every backslash-n pair in text by a line break; found tells whether there was one.
  static void convertLineBreaks(TavWString& text, bool& found);
  // The text of id; empty when the table has no such id.
  static TavWString getString(const TavWString& id);
  static TavWString formatText(const TavWString& id, uint32_t value1, uint32_t value2 = 0, uint32_t value3 = 0,
                               uint32_t value4 = 0);
  // Fills the variables of a text as formatText does.
  static TavWString fillVariables(TavWString text, const uint32_t values[4]);

  static bool isLoaded() { return s_bLoaded; }
  static const Table* getTable() { return s_pTable; }
  // Empties the table and clears the loaded flag (tests, and a program's shut-down).
  static void release();

private:
  static Table* table();
  static inline Table* s_pTable = nullptr;
  static inline bool s_bLoaded = false;
};
