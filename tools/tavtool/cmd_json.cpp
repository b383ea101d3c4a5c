#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/files/JOM.h"
#include "tools/tavtool/Command.h"

// Reads a JSON file with the engine's reader and writes it back in the engine's form (compact,
// members in key order) to OUT, or to standard output. A file the reader rejects is reported on
// stderr with exit code 1 and nothing is written.
static int runJson(int argc, char** argv) {
  if (argc < 2 || argc > 3) return tavtoolUsage(argv[0]);
  const char* path = argv[1];
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "tavtool json: cannot open %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  std::vector<char> text;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.insert(text.end(), buffer, buffer + got);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    std::fprintf(stderr, "tavtool json: cannot read %s\n", path);
    return 1;
  }
  JOM doc;
  JOM::StringReader reader(text.data(), text.size());
  if (!doc.parse(reader)) {
    std::fprintf(stderr, "tavtool json: %s is not a JSON object the engine can read\n", path);
    return 1;
  }
  TavArray<char> out;
  doc.getRoot()->toJSONUtf8(out);
  const size_t bytes = out.size() ? out.size() - 1 : 0;
  FILE* target = stdout;
  if (argc == 3) {
    target = std::fopen(argv[2], "wb");
    if (!target) {
      std::fprintf(stderr, "tavtool json: cannot create %s: %s\n", argv[2], std::strerror(errno));
      return 1;
    }
  }
  bool ok = std::fwrite(out.data(), 1, bytes, target) == bytes;
  if (target == stdout) {
    ok = std::fputc('\n', stdout) != EOF && ok;
    ok = std::fflush(stdout) == 0 && ok;
  } else {
    ok = std::fclose(target) == 0 && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "tavtool json: cannot write the output\n");
    return 1;
  }
  return 0;
}

TAVTOOL_COMMAND(json, "json FILE [OUT]  read a JSON file and write it back in the engine's form", runJson);
