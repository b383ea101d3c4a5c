#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/math/MD5.h"
#include "tools/tavtool/Command.h"

// Prints "DIGEST  FILE" per file, the digest in the engine's upper-case form. A file that
// cannot be read is reported on stderr and the others are still hashed; the exit code is then 1.
static int runMd5(int argc, char** argv) {
  if (argc < 2) return tavtoolUsage(argv[0]);
  int status = 0;
  static unsigned char buffer[1 << 16];
  for (int i = 1; i < argc; ++i) {
    FILE* f = std::fopen(argv[i], "rb");
    if (!f) {
      std::fprintf(stderr, "tavtool md5: cannot open %s: %s\n", argv[i], std::strerror(errno));
      status = 1;
      continue;
    }
    TavMD5 md5;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) md5.update(buffer, got);
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error) {
      std::fprintf(stderr, "tavtool md5: cannot read %s: %s\n", argv[i], std::strerror(error));
      status = 1;
      continue;
    }
    unsigned char digest[TavMD5::kDigestSize];
    char hex[TavMD5::kHexSize];
    md5.final(digest);
    TavMD5::toHexString(digest, hex);
    std::printf("%s  %s\n", hex, argv[i]);
  }
  return status;
}

TAVTOOL_COMMAND(md5, "md5 FILE...  print each file's MD5 digest (upper-case hexadecimal)", runMd5);
