// String tables (".str") over arbitrary bytes, loaded as loadPackage would load them, every
// resource buffer placed right before an inaccessible page (so a read past the text faults even
// inside the XML parser, which no sanitizer instruments). Each key of the table must answer with
// the text of its first entry in document order, and through the StringManager as well (there with
// each backslash-n turned into a line break).
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/StringManager.h"
#include "engine/files/StringResource.h"
#include "engine/files/XmlResource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"
#include "fuzz/GuardPage.h"

namespace {

// The text as the string manager hands it out: each backslash followed by "n" is a line break.
std::string withLineBreaks(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (c[0] == '\\' && c[1] == 'n') {
      out += '\n';
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  tavFuzzStartResources();
  // Installed for the whole run: every block is freed while it is in place.
  static guardpage::GuardPageScope guard;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  ResourceManager* manager = ResourceManager::getInstance();
  tavFuzzAssignResource("Fuzz/table.str", data, size);
  StringResource* table = dynamic_cast<StringResource*>(manager->getResource(TavWString("Fuzz/table.str")));
  TAV_FUZZ_CHECK(table != nullptr);

  TiXmlDocument* document = table->getDocument();
  TiXmlElement* root = document ? document->RootElement() : nullptr;
  TiXmlElement* strings = root ? root->FirstChildElement() : nullptr;
  uint32_t entries = 0;
  for (TiXmlElement* entry = strings ? strings->FirstChildElement() : nullptr; entry;
       entry = entry->NextSiblingElement()) {
    const char* id = entry->Attribute("id");
    if (!id) continue;
    TavWString key(id);
    // The first entry of this key in document order holds the answer.
    const char* expected = nullptr;
    for (TiXmlElement* first = strings->FirstChildElement(); first; first = first->NextSiblingElement()) {
      const char* firstId = first->Attribute("id");
      if (firstId && TavWString(firstId) == key) {
        expected = first->Attribute("text");
        break;
      }
    }
    const char* found = table->lookup(key);
    TAV_FUZZ_CHECK((found == nullptr) == (expected == nullptr));
    if (found) TAV_FUZZ_CHECK(std::strcmp(found, expected) == 0);
    TavWString text;
    if (StringManager::getInstance()->getString(key, text) && found) {
      TAV_FUZZ_CHECK(text == TavWString(withLineBreaks(found).c_str()));
    }
    ++entries;
  }
  TAV_FUZZ_CHECK(table->getEntryCount() <= entries);
  manager->unloadResourceLevel(0, false);
  return 0;
}
