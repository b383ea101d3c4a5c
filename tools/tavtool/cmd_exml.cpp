#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/Blowfish.h"
#include "engine/files/Keys.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// tavtool exml encrypt|decrypt IN OUT: the encrypted-XML form (Blowfish ECB under the engine's
// XML key). Encryption pads the text with spaces to whole 8-byte blocks; decryption needs whole
// blocks and keeps the padding (white space after the document). IN must be a regular file; OUT
// is replaced whole or not at all.

namespace {

int runExml(int argc, char** argv) {
  if (argc != 4) return tavtoolUsage(argv[0]);
  bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
  if (!encrypt && std::strcmp(argv[1], "decrypt") != 0) return tavtoolUsage(argv[0]);
  std::string data;
  if (!tavtoolReadRegularFile("exml", argv[2], data)) return 1;
  if (encrypt) {
    while (data.size() % 8 != 0) data += ' ';
  } else if (data.size() % 8 != 0) {
    std::fprintf(stderr, "tavtool exml: %s is not a whole number of 8-byte blocks\n", argv[2]);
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
  if (!tavtoolWriteFileAtomically("exml", argv[3], data.data(), data.size())) return 1;
  return 0;
}

}  // namespace

TAVTOOL_COMMAND(exml, "exml encrypt|decrypt IN OUT  encrypt or decrypt an XML file", runExml);
