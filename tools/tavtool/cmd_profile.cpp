#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/containers/Array.h"
#include "engine/files/JOM.h"
#include "game/framework/ProfileFile.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// The sealed profile file ("WendrickVN.per"), checked and sealed with the game's own code:
//   verify FILE         "FILE: sealed" (exit 0) when the game would load it, else
//                       "tavtool profile: FILE is not sealed (why)" on stderr (exit 1)
//   dump FILE           the JSON text of a sealed file and a line end; an unsealed file is
//                       reported on stderr (exit 1)
//   seal IN [OUT]       reads IN as JSON (a plain text, or a sealed file whose seal is then
//                       ignored), and writes it sealed in the game's form to OUT, by default
//                       over IN, as every output of the tools is written (OutputFile.h): the
//                       target is replaced only with a complete file, and only a regular file
//                       (a link to one is written through).

namespace {

bool readFile(const char* path, std::string& out) { return tavtoolReadRegularFile("profile", path, out); }

int verify(const char* path) {
  std::string bytes;
  if (!readFile(path, bytes)) return 1;
  JOM doc;
  ProfileFileStatus status = readSealedProfile(bytes.data(), bytes.size(), doc);
  if (status == ProfileFileStatus::Sealed) {
    std::printf("%s: sealed\n", path);
    return 0;
  }
  std::fprintf(stderr, "tavtool profile: %s is not sealed (%s)\n", path, describeProfileFileStatus(status));
  return 1;
}

int dump(const char* path) {
  std::string bytes;
  if (!readFile(path, bytes)) return 1;
  JOM doc;
  ProfileFileStatus status = readSealedProfile(bytes.data(), bytes.size(), doc);
  if (status != ProfileFileStatus::Sealed) {
    std::fprintf(stderr, "tavtool profile: %s is not sealed (%s)\n", path, describeProfileFileStatus(status));
    return 1;
  }
  const size_t textSize = bytes.size() - kProfileSealSize;
  bool ok = std::fwrite(bytes.data(), 1, textSize, stdout) == textSize;
  ok = std::fputc('\n', stdout) != EOF && ok;
  ok = std::fflush(stdout) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "tavtool profile: cannot write the output\n");
    return 1;
  }
  return 0;
}

int seal(const char* in, const char* out) {
  std::string bytes;
  if (!readFile(in, bytes)) return 1;
  JOM doc;
  JOM::StringReader reader(bytes.data(), bytes.size());
  if (!doc.parse(reader)) {
    std::fprintf(stderr, "tavtool profile: %s is not a JSON object the engine can read\n", in);
    return 1;
  }
  if (!isProfileDocumentShaped(*doc.getRoot())) {
    std::fprintf(stderr, "tavtool profile: %s is not shaped like a profile (\"profiles\" must be an array of objects, "
                 "each \"data\" an object)\n", in);
    return 1;
  }
  TavArray<char> sealed;
  if (!sealProfileDocument(*doc.getRoot(), sealed)) {
    std::fprintf(stderr, "tavtool profile: cannot write %s: the document could not be written as text\n", out);
    return 1;
  }
  // Written as every output of the tools is: only over a regular file (a link to one is written
  // through), checked again just before the rename.
  if (!tavtoolWriteFileAtomically("profile", out, sealed.data(), sealed.size())) return 1;
  tavtoolReportWritten("profile", out, sealed.size());
  return 0;
}

}  // namespace

static int runProfile(int argc, char** argv) {
  if (argc < 3) return tavtoolUsage(argv[0]);
  const char* action = argv[1];
  if (std::strcmp(action, "verify") == 0 && argc == 3) return verify(argv[2]);
  if (std::strcmp(action, "dump") == 0 && argc == 3) return dump(argv[2]);
  if (std::strcmp(action, "seal") == 0 && (argc == 3 || argc == 4)) return seal(argv[2], argv[argc - 1]);
  return tavtoolUsage(argv[0]);
}

TAVTOOL_COMMAND(profile,
                "profile verify FILE | dump FILE | seal IN [OUT]  check, print or seal a profile file "
                "(the game's WendrickVN.per)",
                runProfile);
