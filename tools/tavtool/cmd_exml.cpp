#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <tinyxml.h>

#include "engine/files/Blowfish.h"
#include "engine/files/DataResource.h"
#include "engine/files/Keys.h"
#include "engine/files/XmlResource.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// tavtool exml encrypt|decrypt IN OUT: the encrypted-XML form (Blowfish ECB under the engine's
// XML key). Encryption pads the text with spaces to whole 8-byte blocks; decryption needs whole
// blocks and keeps the padding (white space after the document). The plain side is checked to
// be an XML document before anything is written (the input of encrypt, the deciphered text of
// decrypt), so a file that is not XML, or is not enciphered under the engine's key, fails with
// exit code 1 and leaves OUT as it was. IN must be a regular file and OUT another file (exit
// code 2 when they are one); OUT is replaced whole or not at all.

namespace {

// Whether text parses whole, through the engine's own XML resource, as a document with a root
// element; otherwise the parser's reason.
bool isXmlDocument(const std::string& text, std::string& why) {
  void* buffer = allocateResourceBuffer(text.size() ? text.size() : 1);
  XmlResource* xml = new (std::nothrow) XmlResource();
  if (!buffer || !xml) {
    if (buffer) freeResourceBuffer(buffer);
    why = "not enough memory";
    return false;
  }
  std::memcpy(buffer, text.data(), text.size());
  const bool loaded = xml->load(buffer, text.size());
  const TiXmlDocument* doc = xml->getDocument();
  bool ok = false;
  if (!loaded || !doc) {
    why = "not an XML document";
  } else if (doc->Error()) {
    char where[96];
    std::snprintf(where, sizeof where, " at row %d, column %d", doc->ErrorRow(), doc->ErrorCol());
    why = std::string(doc->ErrorDesc()) + where;
  } else if (!doc->RootElement()) {
    why = "no root element";
  } else {
    ok = true;
  }
  delete xml;
  return ok;
}

int runExml(int argc, char** argv) {
  if (argc != 4) return tavtoolUsage(argv[0]);
  bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
  if (!encrypt && std::strcmp(argv[1], "decrypt") != 0) return tavtoolUsage(argv[0]);
  const char* in = argv[2];
  const char* out = argv[3];
  platformSetOutputMuted(true);  // the parser's log lines: the reason is printed here instead
  if (tavtoolOutputIsInput("exml", in, out)) return 2;
  std::string data;
  if (!tavtoolReadRegularFile("exml", in, data)) return 1;
  std::string why;
  if (encrypt) {
    if (!isXmlDocument(data, why)) {
      std::fprintf(stderr, "tavtool exml: %s is not XML (%s); nothing written\n", in, why.c_str());
      return 1;
    }
    while (data.size() % 8 != 0) data += ' ';
  } else if (data.size() % 8 != 0) {
    std::fprintf(stderr, "tavtool exml: %s is not a whole number of 8-byte blocks\n", in);
    return 1;
  }
  BlowfishCipher cipher;
  cipher.setKey(kXmlKey, kXmlKeyLength);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&data[0]);
  if (encrypt) {
    cipher.encryptECB(bytes, data.size());
  } else {
    cipher.decryptECB(bytes, data.size());
  }
  cipher.clear();
  if (!encrypt && !isXmlDocument(data, why)) {
    std::fprintf(stderr, "tavtool exml: %s does not decrypt to XML (%s): not encrypted XML of this engine; nothing written\n",
                 in, why.c_str());
    return 1;
  }
  if (!tavtoolWriteFileAtomically("exml", out, data.data(), data.size())) return 1;
  tavtoolReportWritten("exml", out, data.size());
  return 0;
}

}  // namespace

TAVTOOL_COMMAND(exml, "exml encrypt|decrypt IN OUT  encrypt or decrypt an XML file", runExml);
