// What every tavtool command promises a data maker: a failure exits non-zero with one line on
// stderr naming the file, an output that is the input is refused, and no input or earlier output
// is ever harmed, whatever goes wrong.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

extern char** environ;

namespace {

const std::string kFixtures = std::string(TAV_SOURCE_DIR) + "/tests/audio/fixtures/";

// The whole file ("" for a folder or a missing file). Read through the stream buffer in one go:
// a character iterator over the 6 MB files of the pcm case took seconds in the sanitizer build.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

// Every file below a folder with its bytes (folders as "name/"), so a run can be shown to have
// changed nothing and left nothing behind.
void snapshot(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
  DIR* d = opendir((root + "/" + relative).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (lstat((root + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out[rel + "/"] = "";
      snapshot(root, rel, out);
    } else if (S_ISREG(st.st_mode)) {
      out[rel] = slurp(root + "/" + rel);
    } else {
      out[rel] = "(not a regular file)";  // a FIFO is never opened: that would block
    }
  }
  closedir(d);
}

std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  snapshot(root, "", files);
  return files;
}

// The size of every file directly in a folder by name: cheap enough to ask every millisecond
// while a tool writes (a snapshot reads every byte).
std::map<std::string, off_t> fileSizes(const std::string& folder) {
  std::map<std::string, off_t> sizes;
  DIR* d = opendir(folder.c_str());
  if (!d) return sizes;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[e->d_name] = st.st_size;
  }
  closedir(d);
  return sizes;
}

// The sizes of the files a process holds open in a folder that are not among the names given,
// named or not: a temporary file without a name shows as "FOLDER/#INODE (deleted)".
std::vector<off_t> newOpenFileSizes(pid_t pid, const std::string& folder, const std::map<std::string, std::string>& names) {
  std::vector<off_t> sizes;
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return sizes;
  const std::string prefix = std::string(real) + "/";
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* d = opendir(fds.c_str());
  if (!d) return sizes;
  while (dirent* e = readdir(d)) {
    char target[PATH_MAX];
    const ssize_t n = readlink((fds + e->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    const std::string path(target);
    if (path.compare(0, prefix.size(), prefix) != 0 || names.count(path.substr(prefix.size()))) continue;
    struct stat st;
    if (stat((fds + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes.push_back(st.st_size);
  }
  closedir(d);
  return sizes;
}

// The names of the files that differ between two snapshots ("" when none).
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& f : after) {
    auto old = before.find(f.first);
    if (old == before.end()) out += "new " + f.first + "; ";
    else if (old->second != f.second) out += "changed " + f.first + "; ";
  }
  for (const auto& f : before) {
    if (!after.count(f.first)) out += "gone " + f.first + "; ";
  }
  return out;
}

// A 16-bit mono WAVE of the given number of frames.
std::string wave(uint32_t frames) {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  std::string data(static_cast<size_t>(frames) * 2, '\0');
  for (uint32_t i = 0; i < frames; ++i) {
    const uint32_t sample = (i * 97) & 0xffff;
    data[2 * static_cast<size_t>(i)] = static_cast<char>(sample & 0xff);
    data[2 * static_cast<size_t>(i) + 1] = static_cast<char>(sample >> 8);
  }
  return "RIFF" + le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
         le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
}

// A folder holding a good input of every kind, made with the tool itself where it has a form of
// its own (encrypted XML, a parameter block, a sealed profile, an archive).
class TavtoolContract : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("good.json", "{\"a\":1}");
    dir.write("good.xml", "<TAV><Thing id=\"x\"/></TAV>");
    dir.write("sound.wav", slurp(kFixtures + "mono_11025.wav"));
    dir.write("sparkle.txt", "rate 40\nlife 0.5 1\n");
    dir.write("profile.json", "{\"profiles\":[{\"data\":{}}]}");
    dir.write("notprofile.json", "{\"profiles\":3}");
    dir.write("empty", "");
    dir.write("junk.bin", std::string("\x01\x02 not any format \xff\xfe\x7f", 22));
    dir.write("tree/a.txt", "a");
    dir.mkdirs("folder");
    dir.mkdirs("data");
    dir.write("data/Common/x.font", "<TAV><Fonts><Font id=\"F\" file=\"Common/empty.ttf\" size=\"12\"/></Fonts></TAV>");
    dir.write("data/Common/empty.ttf", "");
    // A font description cut off in the middle of an attribute of its second font.
    dir.write("data/Common/cut.font",
              "<TAV><Fonts>\n<Font id=\"A\" file=\"Common/a.ttf\" size=\"10\"/>\n<Font id=\"B\" file=\"Common/a.ttf\" si");
    dir.write("data/Common/a.ttf", slurp(std::string(TAV_SOURCE_DIR) + "/data/Common/Fonts/DejaVuSans.ttf"));
    ASSERT_EQ(runTavtool({"exml", "encrypt", file("good.xml"), file("good.exml")}).exitCode, 0);
    ASSERT_EQ(runTavtool({"particles", "encode", file("sparkle.txt"), file("sparkle.psi")}).exitCode, 0);
    ASSERT_EQ(runTavtool({"profile", "seal", file("profile.json"), file("good.per")}).exitCode, 0);
    ASSERT_EQ(runTavtool({"efs", "pack", file("tree"), file("good.efs")}).exitCode, 0);
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  // The arguments with each "@name" turned into the path of that file of the fixture folder.
  std::vector<std::string> expand(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& a : args) out.push_back(a[0] == '@' ? file(a.substr(1)) : a);
    return out;
  }

  TempDir dir;
};

// Missing files, folders, empty files and files of the wrong format, for every command that
// reads one: exit code 1, one line on stderr naming the file, nothing on stdout, nothing written.
TEST_F(TavtoolContract, BadInputFailsNamingTheFileAndHarmsNothing) {
  struct Case {
    std::vector<std::string> args;  // "@name" is the file of the fixture folder
    const char* named;              // the file the message must name
    const char* cause;              // a part of the cause
  };
  const Case cases[] = {
      {{"json", "@missing", "@out"}, "missing", "No such file"},
      {{"json", "@folder", "@out"}, "folder", "Is a directory"},
      {{"json", "@empty", "@out"}, "empty", "not a JSON object"},
      {{"json", "@junk.bin", "@out"}, "junk.bin", "not a JSON object"},
      {{"exml", "encrypt", "@missing", "@out"}, "missing", "No such file"},
      {{"exml", "encrypt", "@empty", "@out"}, "empty", "not XML"},
      {{"exml", "encrypt", "@junk.bin", "@out"}, "junk.bin", "not XML"},
      {{"exml", "decrypt", "@folder", "@out"}, "folder", "Is a directory"},
      {{"exml", "decrypt", "@empty", "@out"}, "empty", "does not decrypt to XML"},
      {{"exml", "decrypt", "@good.xml", "@out"}, "good.xml", "8-byte blocks"},
      {{"exml", "decrypt", "@sparkle.psi", "@out"}, "sparkle.psi", "does not decrypt to XML"},
      {{"pcm", "@missing", "@out"}, "missing", "No such file"},
      {{"pcm", "@folder", "@out"}, "folder", "Is a directory"},
      {{"pcm", "@empty", "@out"}, "empty", "not a sound"},
      {{"pcm", "@good.json", "@out"}, "good.json", "not a sound"},
      // The decoder's own line names the file too, as it does in the game.
      {{"pcm", "@junk.bin", "@out"}, "junk.bin\")", "Ogg sound refused: no Ogg page at the start (file \""},
      {{"particles", "encode", "@missing", "@out"}, "missing", "No such file"},
      {{"particles", "encode", "@junk.bin", "@out"}, "junk.bin", "unknown field"},
      {{"particles", "decode", "@empty"}, "empty", "not a 128-byte parameter block"},
      {{"particles", "decode", "@folder"}, "folder", "Is a directory"},
      {{"profile", "verify", "@missing"}, "missing", "No such file"},
      {{"profile", "verify", "@good.json"}, "good.json", "is not sealed"},
      {{"profile", "dump", "@empty"}, "empty", "not sealed"},
      {{"profile", "dump", "@good.json"}, "good.json", "not sealed"},
      {{"profile", "seal", "@junk.bin", "@out"}, "junk.bin", "not a JSON object"},
      {{"profile", "seal", "@notprofile.json", "@out"}, "notprofile.json", "not shaped like a profile"},
      {{"efs", "list", "@missing"}, "missing", "No such file"},
      {{"efs", "list", "@junk.bin"}, "junk.bin", "not a valid archive"},
      {{"efs", "cat", "@good.efs", "nothing.txt"}, "good.efs", "is not in"},
      {{"efs", "pack", "@missing", "@out"}, "missing", "is not a folder"},
      {{"efs", "pack", "@good.json", "@out"}, "good.json", "is not a folder"},
      {{"md5", "@missing"}, "missing", "No such file"},
      {{"md5", "@folder"}, "folder", "Is a directory"},
      {{"string", "@missing", "UI_PLAY"}, "missing", "No such file"},
      {{"string", "@good.json", "UI_PLAY"}, "good.json", "not a folder"},
      {{"string", "@data", "NO_SUCH_KEY"}, "NO_SUCH_KEY", "no string table"},
      {{"cat", "@missing", "Common/x.xml"}, "missing", "No such file"},
      {{"anim", "@missing", "Common/x.xml"}, "missing", "No such file"},
      {{"camera", "@missing", "Common/x.xml"}, "missing", "No such file"},
      {{"font", "@missing", "Common/x.font"}, "missing", "No such file"},
      {{"font", "@data", "Common/x.font"}, "\"Common/empty.ttf\" specified for the Font F", "is an empty font file"},
      {{"font", "@data", "Common/cut.font"}, "Common/cut.font: does not parse: ", "Error reading Attributes. at row 3, column 34"},
      {{"geom", "@missing", "Common/x.geom"}, "missing", "No such file"},
      {{"panes", "@missing", "Common/x.arc"}, "missing", "No such file"},
      {{"physics", "@missing", "Common/x.xml", "1"}, "missing", "No such file"},
      {{"screens", "@missing", "Common/x.xml"}, "missing", "No such file"},
      {{"texcache", "@missing", "@folder"}, "missing", "No such file"},
      {{"texcache", "@data", "@missing"}, "missing", "No such file"},
      {{"texcache", "@data", "@good.json"}, "good.json", "not a folder"},
  };
  const std::map<std::string, std::string> before = snapshot(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult r = runTavtool(expand(c.args));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::string(c.named)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tavtool "), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
  }
}

// A FIFO, a device or a folder where a command needs a regular file is refused at once (a FIFO
// would block its reader for ever, a device give bytes without end): exit code 1, one line on
// stderr naming it and what it is, nothing on stdout, nothing written. The data commands take
// their resource from a native file of the data folder, which is held to the same rule. The run
// is limited, so that a command that blocks fails instead of hanging the test.
TEST_F(TavtoolContract, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(file("data/Common/pipe.xml").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;  // "@name" is the file of the fixture folder
    const char* named;              // the file the message must name
    const char* cause;              // a part of the cause
  };
  const char* const kFifo = "a FIFO, not a regular file";
  const char* const kDevice = "a device, not a regular file";
  const Case cases[] = {
      {{"md5", "@pipe"}, "pipe", kFifo},
      {{"md5", "/dev/zero"}, "/dev/zero", kDevice},
      {{"json", "@pipe", "@out"}, "pipe", kFifo},
      {{"json", "/dev/zero", "@out"}, "/dev/zero", kDevice},
      {{"pcm", "@pipe", "@out"}, "pipe", kFifo},
      {{"exml", "encrypt", "@pipe", "@out"}, "pipe", kFifo},
      {{"exml", "decrypt", "/dev/zero", "@out"}, "/dev/zero", kDevice},
      {{"particles", "encode", "@pipe", "@out"}, "pipe", kFifo},
      {{"particles", "decode", "@pipe"}, "pipe", kFifo},
      {{"profile", "verify", "@pipe"}, "pipe", kFifo},
      {{"profile", "dump", "/dev/zero"}, "/dev/zero", kDevice},
      {{"profile", "seal", "@pipe", "@out"}, "pipe", kFifo},
      {{"efs", "list", "@pipe"}, "pipe", kFifo},
      {{"efs", "cat", "/dev/zero", "a.txt"}, "/dev/zero", kDevice},
      {{"efs", "list", "@folder"}, "folder", "Is a directory"},
      {{"cat", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"anim", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"camera", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"font", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"geom", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"panes", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"physics", "@data", "Common/pipe.xml", "1"}, "data/Common/pipe.xml", kFifo},
      {{"screens", "@data", "Common/pipe.xml"}, "data/Common/pipe.xml", kFifo},
      {{"cat", "@pipe", "Common/x.font"}, "pipe", "not a folder"},
      {{"check", "@pipe"}, "pipe", "not a folder"},
      {{"string", "@pipe", "UI_PLAY"}, "pipe", "not a folder"},
      {{"texcache", "@data", "@pipe"}, "pipe", "not a folder"},
  };
  const std::map<std::string, std::string> before = snapshot(dir.path());
  ToolLimits limits;
  limits.seconds = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult r = runTavtool(expand(c.args), limits);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tavtool "), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
  }
}

// A FIFO given as an archive is refused at once every time, whatever moment of the tool's start
// the FIFO meets: a run that blocked once in a few dozen would fail here. Each run is limited, so
// a blocked one ends the test instead of hanging it.
TEST_F(TavtoolContract, AFifoGivenAsAnArchiveIsRefusedAtOnceEveryTime) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  const std::vector<std::string> commands[] = {{"efs", "list", file("pipe")}, {"efs", "cat", file("pipe"), "a.txt"}};
  ToolLimits limits;
  limits.seconds = 60;
  for (int run = 0; run < 50; ++run) {
    const std::vector<std::string>& args = commands[run % 2];
    SCOPED_TRACE(args[1] + ", run " + std::to_string(run));
    const ToolResult r = runTavtool(args, limits);
    ASSERT_EQ(r.exitCode, 1) << r.err;
    ASSERT_EQ(r.err, "tavtool efs: cannot read " + file("pipe") + ": a FIFO, not a regular file\n");
  }
}

// An output that is the input, however it is spelled (the same path, another path through "..",
// a hard link), is refused with exit code 2 and the input is left as it was.
TEST_F(TavtoolContract, AnOutputThatIsTheInputIsRefused) {
  ASSERT_EQ(link(file("good.json").c_str(), file("folder/linked.json").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"json", "@good.json", "@good.json"}},
      {{"json", "@good.json", "@folder/../good.json"}},
      {{"json", "@good.json", "@folder/linked.json"}},
      {{"pcm", "@sound.wav", "@sound.wav"}},
      {{"exml", "encrypt", "@good.xml", "@good.xml"}},
      {{"exml", "decrypt", "@good.exml", "@./good.exml"}},
      {{"particles", "encode", "@sparkle.txt", "@sparkle.txt"}},
  };
  const std::map<std::string, std::string> before = snapshot(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult r = runTavtool(expand(c.args));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
  }
  // Sealing a profile in place is what "profile seal IN" is for: it stays allowed.
  ToolResult seal = runTavtool({"profile", "seal", file("good.per")});
  EXPECT_EQ(seal.exitCode, 0) << seal.err;
  EXPECT_EQ(runTavtool({"profile", "verify", file("good.per")}).exitCode, 0);
}

// Success says what was written; the written file is what the command makes.
TEST_F(TavtoolContract, SuccessSaysWhatWasWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"json", "@good.json", "@out.json"}, "out.json"},
      {{"exml", "decrypt", "@good.exml", "@out.xml"}, "out.xml"},
      {{"pcm", "@sound.wav", "@out.raw"}, "out.raw"},
      {{"particles", "encode", "@sparkle.txt", "@out.psi"}, "out.psi"},
      {{"efs", "pack", "@tree", "@out.efs"}, "out.efs"},
      {{"profile", "seal", "@profile.json", "@out.per"}, "out.per"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    ToolResult r = runTavtool(expand(c.args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(file(c.out)), std::string::npos) << r.out;
    struct stat st;
    ASSERT_EQ(stat(file(c.out).c_str(), &st), 0);
    EXPECT_NE(r.out.find("(" + std::to_string(st.st_size) + " bytes)"), std::string::npos) << r.out;
  }
  EXPECT_EQ(slurp(file("out.xml")).substr(0, 26), "<TAV><Thing id=\"x\"/></TAV>");
}

// A library whose models are all unnamed (or that lists none) loads empty in the game: the tool
// says so and succeeds, while a file that is no library still fails.
TEST_F(TavtoolContract, GeomReportsAnEmptyLibraryAsTheEngineLoadsIt) {
  dir.write("data/Pack/none.geom", "{\"models\": []}");
  dir.write("data/Pack/unnamed.geom", "{\"models\": [{\"vattrs\": []}]}");
  for (const char* resID : {"Pack/none.geom", "Pack/unnamed.geom"}) {
    ToolResult r = runTavtool({"geom", file("data"), resID});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("loads it as an empty library"), std::string::npos) << r.out;
  }
}

// The texture cache folder must exist and be writable; a picture that cannot be cached fails the
// run, and the good ones are still written.
TEST_F(TavtoolContract, TexcacheFailsWhenAPictureCannotBeCached) {
  dir.write("pics/Pics/broken.png", "\x89PNG\r\n\x1a\n but nothing else");
  dir.mkdirs("cache");
  ToolResult r = runTavtool({"texcache", file("pics"), file("cache")});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.err.find("broken.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 picture(s) could not be cached"), std::string::npos) << r.err;
  ToolResult sample = runTavtool({"texcache", TAV_SOURCE_DIR "/data", file("cache"), TAV_SOURCE_DIR "/data/Common/Samples"});
  EXPECT_EQ(sample.exitCode, 0) << sample.err;
  EXPECT_NE(sample.out.find("cache files written"), std::string::npos) << sample.out;
  EXPECT_NE(sample.out.find("(0 there already)"), std::string::npos) << sample.out;
  ToolResult again = runTavtool({"texcache", TAV_SOURCE_DIR "/data", file("cache"), TAV_SOURCE_DIR "/data/Common/Samples"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("0 cache files written"), std::string::npos) << again.out;
}

// A picture whose header says 12000 by 12000 pixels (a PNG of a few dozen bytes) is refused from
// its header and named; nothing of its size is decoded, and the run fails.
TEST_F(TavtoolContract, TexcacheRefusesAPictureLargerThan8192OnASide) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&png](const char* type, const std::string& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) png += char(length >> (24 - 8 * i));
    const std::string body = std::string(type, 4) + data;
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    png += body;
    for (int i = 0; i < 4; ++i) png += char(crc >> (24 - 8 * i));
  };
  // 12000 (0x2EE0) by 12000, 8 bits, RGBA; an IDAT of a few bytes.
  chunk("IHDR", std::string("\0\0\x2E\xE0\0\0\x2E\xE0\x08\x06\0\0\0", 13));
  chunk("IDAT", std::string("\x78\x9C\x03\0\0\0\0\x01", 8));
  chunk("IEND", "");
  dir.write("pics/Pics/huge.png", png);
  dir.mkdirs("cache");
  ToolResult r = runTavtool({"texcache", file("pics"), file("cache")});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.err.find("huge.png\" refused: its header says 12000 x 12000 pixels, more than 8192 on a side"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 picture(s) could not be cached"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("1 cache files written"), std::string::npos) << r.out;
}

// pcm writes through a temporary file: killed at any moment, or stopped by a full disk, it
// leaves the old output whole and no temporary file behind it (after a kill a named temporary
// file may stay where the file system has no unnamed files, but never under the output's name).
TEST_F(TavtoolContract, PcmKilledOrOnAFullDiskKeepsTheOldOutput) {
  dir.write("long.wav", wave(3u * 1000 * 1000));  // 6 MB of samples
  dir.write("out.raw", "the previous output");
  ToolLimits full;
  full.fileSizeBytes = 64 * 1024;
  ToolResult r = runTavtool({"pcm", file("long.wav"), file("out.raw")}, full);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write " + file("out.raw")), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.raw"), "the previous output");

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::map<std::string, std::string> before = snapshot(dir.path());
    std::string program = TAVTOOL_PATH;
    std::string in = file("long.wav"), out = file("out.raw");
    char* argv[] = {&program[0], const_cast<char*>("pcm"), &in[0], &out[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Killed once the temporary file holds some samples (or, on a fast machine, after it ended).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool killed = false;
    while (std::chrono::steady_clock::now() < deadline) {
      bool growing = false;
      for (const auto& f : fileSizes(dir.path())) {
        if (!before.count(f.first) && f.second > static_cast<off_t>(round) * 100000) growing = true;
      }
      for (off_t size : newOpenFileSizes(pid, dir.path(), before)) {
        if (size > static_cast<off_t>(round) * 100000) growing = true;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      if (growing) {
        kill(pid, SIGKILL);
        killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (pid) waitpid(pid, nullptr, 0);
    const std::string now = dir.read("out.raw");
    if (killed) {
      EXPECT_EQ(now, before.at("out.raw"));
    } else {
      EXPECT_EQ(now.size(), 6000000u);  // ended before the kill: the whole new output
    }
    // What the kill left is a hidden temporary file, never the output.
    for (const auto& f : snapshot(dir.path())) {
      if (!before.count(f.first)) {
        EXPECT_EQ(f.first.rfind(".out.raw.", 0), 0u) << f.first;
        unlink(file(f.first).c_str());
      }
    }
  }
  ToolResult whole = runTavtool({"pcm", file("long.wav"), file("out.raw")});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(dir.read("out.raw").size(), 6000000u);
}


// An archive is written only over an earlier archive: any other file at the output's name, in the
// packed folder or anywhere else, is refused with exit code 2 and nothing is written.
TEST_F(TavtoolContract, PackingOverAFileThatIsNotAnArchiveIsRefused) {
  dir.write("tree/notes.txt", "a data maker's notes");
  for (const char* out : {"@tree/notes.txt", "@tree/a.txt", "@good.json", "@empty", "@junk.bin", "@folder"}) {
    SCOPED_TRACE(out);
    const std::map<std::string, std::string> before = snapshot(dir.path());
    ToolResult r = runTavtool(expand({"efs", "pack", "@tree", out}));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(file(std::string(out).substr(1)) + " exists and is not an archive"), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, snapshot(dir.path())), "");
  }
  ToolResult replaced = runTavtool(expand({"efs", "pack", "@tree", "@good.efs"}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(runTavtool(expand({"efs", "cat", "@good.efs", "notes.txt"})).out, "a data maker's notes");
}

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool makesUnnamedFiles(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Killed in the middle of writing its output (a write past the file size limit kills it), a
// command leaves the old output whole and, where the file system has unnamed files, nothing else;
// elsewhere a temporary file named with its process id, which the next run to the same output
// removes. A temporary file of a process that still runs, and files not named as ours, stay. Both
// go through the tools' one writer (OutputFile.h).
TEST_F(TavtoolContract, AKilledWriteLeavesNothingOnceTheCommandRunsAgain) {
  dir.write("big/data.bin", std::string(512 * 1024, 'x'));
  dir.write("big.json", "{\"profiles\":[{\"data\":{\"note\":\"" + std::string(512 * 1024, 'x') + "\"}}]}");
  struct Case {
    std::vector<std::string> command;  // "@name" is the file in the test folder
    const char* output;
    std::vector<std::string> check;
    const char* checkOut;
  } cases[] = {
      {{"efs", "pack", "@big", "@good.efs"}, "good.efs", {"efs", "list", "@good.efs"}, "data.bin\n"},
      {{"profile", "seal", "@big.json", "@good.per"}, "good.per", {"profile", "verify", "@good.per"}, ": sealed\n"},
  };
  const auto expand = [&](const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& a : args) out.push_back(a[0] == '@' ? file(a.substr(1)) : a);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    const std::string output = c.output;
    const std::map<std::string, std::string> before = snapshot(dir.path());
    ToolLimits killAt;
    killAt.fileSizeBytes = 64 * 1024;
    killAt.killedPastFileSize = true;
    ToolResult killed = runTavtool(expand(c.command), killAt);
    ASSERT_EQ(killed.exitCode, 128 + SIGXFSZ) << killed.err;
    EXPECT_EQ(dir.read(output), before.at(output));
    const bool unnamed = makesUnnamedFiles(dir.path());
    // ".OUTPUT.PID.XXXXXX"
    const std::string prefix = "." + output + ".";
    for (const auto& f : snapshot(dir.path())) {
      if (before.count(f.first)) continue;
      EXPECT_FALSE(unnamed) << "left behind: " << f.first;
      EXPECT_EQ(f.first.compare(0, prefix.size(), prefix), 0) << f.first;
      EXPECT_NE(f.first.find_first_of("0123456789", prefix.size()), std::string::npos) << f.first;
    }

    pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string stale = prefix + std::to_string(ended) + ".AbCdEf";
    const std::string live = prefix + std::to_string(getpid()) + ".AbCdEf";
    const std::string foreign = prefix + "Xq3kLm";
    dir.write(stale, "left by a killed run");
    dir.write(live, "being written by a run that goes on");
    dir.write(foreign, "not named as ours");
    ToolResult again = runTavtool(expand(c.command));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::map<std::string, std::string> expected = before;
    expected[live] = "being written by a run that goes on";
    expected[foreign] = "not named as ours";
    std::map<std::string, std::string> now = snapshot(dir.path());
    expected[output] = now[output];
    EXPECT_EQ(changes(expected, now), "");
    const std::string checked = runTavtool(expand(c.check)).out;
    EXPECT_NE(checked.find(c.checkOut), std::string::npos) << checked;
    ASSERT_EQ(unlink(file(live).c_str()), 0);
    ASSERT_EQ(unlink(file(foreign).c_str()), 0);
  }
}

}  // namespace
