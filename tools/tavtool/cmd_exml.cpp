#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/files/Blowfish.h"
#include "engine/files/Keys.h"
#include "tools/tavtool/Command.h"

// tavtool exml encrypt|decrypt IN OUT: the encrypted-XML form (Blowfish ECB under the engine's
// XML key). Encryption pads the text with spaces to whole 8-byte blocks; decryption needs whole
// blocks and keeps the padding (white space after the document).

namespace {

int runExml(int argc, char** argv) {
  if (argc != 4) return tavtoolUsage(argv[0]);
  bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
  if (!encrypt && std::strcmp(argv[1], "decrypt") != 0) return tavtoolUsage(argv[0]);
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tavtool exml: cannot open %s\n", argv[2]);
    return 1;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(data.data(), std::streamsize(data.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "tavtool exml: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

}  // namespace

TAVTOOL_COMMAND(exml, "exml encrypt|decrypt IN OUT  encrypt or decrypt an XML file", runExml);
