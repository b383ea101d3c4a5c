// XML resources, plain and encrypted, and element lookups through "Include" elements: arbitrary
// bytes become a resource as loadPackage would create it (its buffers placed before a guard
// page); lookups must end (cycles included) and return elements of the requested tag.
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/files/Blowfish.h"
#include "engine/files/DataResource.h"
#include "engine/files/Keys.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"
#include "fuzz/GuardPage.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  tavFuzzStartResources();
  // Every resource buffer right before an inaccessible page, for the whole run: a read past the
  // text faults even inside the parser, which no sanitizer instruments.
  static guardpage::GuardPageScope guard;
}

}  // namespace

// First byte: bit 0 stores the rest encrypted (".exml"), bit 1 adds files that include the input
// and each other. The rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ResourceManager* manager = ResourceManager::getInstance();

  const char* name = "Fuzz/main.xml";
  if (mode & 1) {
    // Encipher whole blocks; a ragged tail stays as it is, so the length check is fuzzed too.
    std::string cipherText = text;
    BlowfishCipher cipher;
    cipher.setKey(kXmlKey, kXmlKeyLength);
    cipher.encryptECB(reinterpret_cast<uint8_t*>(&cipherText[0]), cipherText.size() & ~size_t(7));
    cipher.clear();
    text = cipherText;
    name = "Fuzz/main.exml";
  }
  tavFuzzAssignResource(name, text.data(), text.size());
  if (mode & 2) {
    static const char kLoop[] =
        "<TAV><Include file=\"Fuzz/loop.xml\"/><Include file=\"fuzz\\MAIN.xml\"/><Include file=\"../x.xml\"/>"
        "<Include file=\"Fuzz/other.xml\"/></TAV>";
    static const char kOther[] = "<ZRT><Include file=\"Fuzz/loop.xml\"/><Item id=\"o\"/></ZRT>";
    tavFuzzAssignResource("Fuzz/loop.xml", kLoop, sizeof(kLoop) - 1);
    tavFuzzAssignResource("Fuzz/other.xml", kOther, sizeof(kOther) - 1);
  }

  XmlResource* resource = dynamic_cast<XmlResource*>(manager->getResource(TavWString(name)));
  TAV_FUZZ_CHECK(resource != nullptr);
  XmlResource* start = (mode & 2) ? dynamic_cast<XmlResource*>(manager->getResource(TavWString("Fuzz/loop.xml")))
                                  : resource;
  TAV_FUZZ_CHECK(start != nullptr);
  static const char* const kTypes[] = {"Item", "Include", "a", "TAV"};
  static const char* const kIds[] = {"", "o", "a"};
  for (const char* type : kTypes) {
    for (const char* id : kIds) {
      TiXmlElement* found = start->getElement(TavWString(type), TavWString(id));
      if (found) {
        TAV_FUZZ_CHECK(std::strcmp(found->Value(), type) == 0);
        if (id[0]) TAV_FUZZ_CHECK(found->Attribute("id") && std::strcmp(found->Attribute("id"), id) == 0);
      }
    }
  }
  manager->unloadResourceLevel(0, false);
  return 0;
}
