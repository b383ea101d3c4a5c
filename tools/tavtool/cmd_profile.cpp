#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/JOM.h"
#include "game/framework/ProfileFile.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// The sealed profile file ("WendrickVN.per"), checked and written with the game's own code:
//   verify FILE         "FILE: sealed" (exit 0) when the game would load it, else
//                       "tavtool profile: FILE is not sealed (why)" on stderr (exit 1)
//   dump FILE           the JSON text of a sealed file and a line end; an unsealed file is
//                       reported on stderr (exit 1)
//   seal IN [OUT]       reads IN as JSON (a plain text, or a sealed file whose seal is then
//                       ignored), and writes it sealed in the game's form to OUT, by default
//                       over IN; the write replaces the target only with a complete file, and
//                       only a regular file (a link to one is written through).

namespace {

bool readFile(const char* path, std::string& out) { return tavtoolReadRegularFile("profile", path, out); }

// The absolute form of a path given on the command line, so the file layer writes it exactly
// there (names relative to the working folder included).
TavWString absolutePath(const char* path) {
  if (path[0] == '/') return TavWString(path);
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return TavWString(path);
  return TavWString((std::string(cwd) + "/" + path).c_str());
}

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
  // A FIFO, a device or a folder at OUT is refused; a link to a file is written through.
  std::string target;
  if (!tavtoolOutputTarget("profile", out, target)) return 1;
  if (!writeSealedProfile(absolutePath(target.c_str()), *doc.getRoot())) {
    std::fprintf(stderr, "tavtool profile: cannot write %s: the sealed file could not be saved (the old file is kept)\n",
                 out);
    return 1;
  }
  struct stat written;
  tavtoolReportWritten("profile", out, ::stat(out, &written) == 0 ? static_cast<size_t>(written.st_size) : 0);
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
