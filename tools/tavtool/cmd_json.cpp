#include <cstdio>
#include <string>

#include "engine/files/JOM.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// Reads a JSON file with the engine's reader and writes it back in the engine's form (compact,
// members in key order) to OUT, or to standard output. A file the reader rejects is reported on
// stderr with exit code 1 and nothing is written; OUT is replaced whole or not at all, and an OUT
// that is FILE itself is refused (exit code 2).
static int runJson(int argc, char** argv) {
  if (argc < 2 || argc > 3) return tavtoolUsage(argv[0]);
  const char* path = argv[1];
  if (argc == 3 && tavtoolOutputIsInput("json", path, argv[2])) return 2;
  std::string text;
  if (!tavtoolReadRegularFile("json", path, text)) return 1;
  JOM doc;
  JOM::StringReader reader(text.data(), text.size());
  if (!doc.parse(reader)) {
    std::fprintf(stderr, "tavtool json: %s is not a JSON object the engine can read\n", path);
    return 1;
  }
  TavArray<char> out;
  doc.getRoot()->toJSONUtf8(out);
  const size_t bytes = out.size() ? out.size() - 1 : 0;
  if (argc == 3) {
    if (!tavtoolWriteFileAtomically("json", argv[2], out.data(), bytes)) return 1;
    tavtoolReportWritten("json", argv[2], bytes);
    return 0;
  }
  bool ok = std::fwrite(out.data(), 1, bytes, stdout) == bytes;
  ok = std::fputc('\n', stdout) != EOF && ok;
  ok = std::fflush(stdout) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "tavtool json: cannot write the output\n");
    return 1;
  }
  return 0;
}

TAVTOOL_COMMAND(json, "json FILE [OUT]  read a JSON file and write it back in the engine's form", runJson);
