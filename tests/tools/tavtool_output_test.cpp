// A tavtool output replaces only a regular file. A FIFO, a socket, a folder or a link to one of
// them at the output's name is refused before anything is written: one line naming it, the node
// left as it was and nothing written into it; a FIFO is never opened, so it cannot block the tool.
// A link to a regular file is written through: the link stays and the file it leads to is
// replaced, as cp does. A node put in the output's place while it is written is found just before
// the rename and stays (the tool's test hook TAV_TEST_FIFO_AT_RENAME puts it there at that moment).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"
#include "tests/support/FileNodes.h"

namespace {
namespace output_cases {

std::string wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

// One input of every command that writes a file, made with the tool where it has a form of its
// own, and the nodes no output may replace.
class TavtoolOutput : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("in.json", "{\"b\":2,\"a\":1}");
    dir.write("good.xml", "<TAV><Thing id=\"x\"/></TAV>");
    dir.write("sound.wav", wholeFile(std::string(TAV_SOURCE_DIR) + "/tests/audio/fixtures/mono_11025.wav"));
    dir.write("sparkle.txt", "rate 40\nlife 0.5 1\n");
    dir.write("profile.json", "{\"profiles\":[{\"data\":{}}]}");
    dir.write("tree/a.txt", "a");
    ASSERT_EQ(runTavtool({"exml", "encrypt", file("good.xml"), file("good.exml")}).exitCode, 0);

    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    // A socket bound to a name in the folder (the process keeps it until the test ends).
    socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = file("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path) << socketPath;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    dir.mkdirs("folder");
    ASSERT_EQ(symlink("fifo", file("link-to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("socket", file("link-to-socket").c_str()), 0);
    ASSERT_EQ(symlink("nothing-here", file("link-to-nothing").c_str()), 0);
    ASSERT_EQ(symlink("fifo-loop", file("fifo-loop").c_str()), 0);
  }
  void TearDown() override {
    if (socketFd >= 0) close(socketFd);
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  // The command's arguments with its output at out.
  std::vector<std::string> command(const std::vector<std::string>& args, const std::string& out) const {
    std::vector<std::string> full;
    for (const std::string& a : args) full.push_back(a == "OUT" ? out : a[0] == '@' ? file(a.substr(1)) : a);
    return full;
  }

  TempDir dir;
  int socketFd = -1;
};

// Every command that writes a file.
struct Writer {
  std::vector<std::string> args;  // "@name" a fixture file, "OUT" the output
  const char* name;               // the command's name in its lines
};
const Writer kWriters[] = {
    {{"json", "@in.json", "OUT"}, "json"},
    {{"pcm", "@sound.wav", "OUT"}, "pcm"},
    {{"exml", "encrypt", "@good.xml", "OUT"}, "exml"},
    {{"exml", "decrypt", "@good.exml", "OUT"}, "exml"},
    {{"particles", "encode", "@sparkle.txt", "OUT"}, "particles"},
    {{"profile", "seal", "@profile.json", "OUT"}, "profile"},
    {{"efs", "pack", "@tree", "OUT"}, "efs pack"},
};

// Each writer against each node that is no regular file: exit code 1 and exactly the line
// "tavtool COMMAND: cannot write OUT: what it is" (efs pack refuses every file that is not an
// archive with its own line and exit code 2), nothing on stdout, the node still what it was and
// nothing written into the FIFO. The test holds the FIFO's reading end open without blocking:
// a tool that opened it to write would not block but leave its bytes there. The run is limited
// so that a tool that blocks on the FIFO fails instead of hanging the test.
TEST_F(TavtoolOutput, ANodeThatIsNoRegularFileIsNeverReplaced) {
  struct Node {
    const char* name;
    const char* kind;   // what lstat must still say afterwards
    const char* cause;  // what the line says it is
    const char* target; // where a link leads, unchanged afterwards ("" for no link)
  };
  const Node nodes[] = {
      {"fifo", "FIFO", "a FIFO, not a regular file", ""},
      {"socket", "socket", "a socket, not a regular file", ""},
      {"folder", "folder", "Is a directory", ""},
      {"link-to-fifo", "link", "a FIFO, not a regular file", "fifo"},
      {"link-to-socket", "link", "a socket, not a regular file", "socket"},
      {"link-to-nothing", "link", "a link to nothing", "nothing-here"},
      {"fifo-loop", "link", "Too many levels of symbolic links", "fifo-loop"},
  };
  const int reader = open(file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ToolLimits limits;
  limits.seconds = 60;
  for (const Writer& w : kWriters) {
    for (const Node& n : nodes) {
      SCOPED_TRACE(std::string(w.name) + " to " + n.name);
      const std::string out = file(n.name);
      ToolResult r = runTavtool(command(w.args, out), limits);
      const bool pack = std::string(w.name) == "efs pack";
      std::string expected = "tavtool " + std::string(w.name) + ": cannot write " + out + ": " + n.cause + "\n";
      int code = 1;
      // The archive's output is looked at through links; one that leads nowhere names no file yet.
      if (pack && std::string(n.name) != "link-to-nothing" && std::string(n.name) != "fifo-loop") {
        expected = "tavtool efs pack: " + out + " exists and is not an archive (" + n.cause + "); refusing to overwrite it\n";
        code = 2;
      }
      EXPECT_EQ(r.exitCode, code) << r.err;
      EXPECT_EQ(r.err, expected);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(nodeKind(out), n.kind);
      EXPECT_EQ(linkTarget(out), n.target);
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
      EXPECT_EQ(nodeKind(file("fifo")), "FIFO");
      EXPECT_EQ(nodeKind(file("socket")), "socket");
    }
  }
  close(reader);
  // Nothing else appeared: no output beside the nodes or in the folder, no temporary file.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"fifo", "fifo-loop", "folder", "good.exml", "good.xml",
                                                        "in.json", "link-to-fifo", "link-to-nothing",
                                                        "link-to-socket", "profile.json", "socket", "sound.wav",
                                                        "sparkle.txt", "tree"}));
  EXPECT_EQ(namesIn(file("folder")), std::vector<std::string>{});
}

// A link to a regular file is written through: the link stays a link to the same file, and that
// file holds exactly what the command writes to a plain output.
TEST_F(TavtoolOutput, ALinkToARegularFileIsWrittenThrough) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const bool pack = std::string(w.name) == "efs pack";
    ToolResult plain = runTavtool(command(w.args, file("plain")));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The earlier output of the same command (efs pack replaces only an archive).
    ASSERT_EQ(runTavtool(command(w.args, file("target"))).exitCode, 0);
    if (!pack) dir.write("target", "an earlier output");
    ASSERT_EQ(symlink("target", file("link").c_str()), 0);
    ToolResult r = runTavtool(command(w.args, file("link")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("tavtool " + std::string(w.name) + ": wrote " + file("link") + " ("), std::string::npos)
        << r.out;
    EXPECT_EQ(nodeKind(file("link")), "link");
    EXPECT_EQ(linkTarget(file("link")), "target");
    EXPECT_EQ(nodeKind(file("target")), "file");
    // A profile's seal and an archive's salt are the same for the same input.
    EXPECT_EQ(dir.read("target"), dir.read("plain"));
    ASSERT_EQ(unlink(file("link").c_str()), 0);
    ASSERT_EQ(unlink(file("target").c_str()), 0);
    ASSERT_EQ(unlink(file("plain").c_str()), 0);
  }
}

// texcache writes one cache file per picture into its cache folder: a FIFO at a cache file's name
// is left as it is and named, the picture counts as one that could not be cached (exit code 1),
// and the other cache files are still written.
TEST_F(TavtoolOutput, TexcacheLeavesAFifoAtACacheFilesName) {
  const std::string data = std::string(TAV_SOURCE_DIR) + "/data";
  const std::string pictures = data + "/Common/Samples";
  dir.mkdirs("cache");
  ToolResult first = runTavtool({"texcache", data, file("cache"), pictures});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::vector<std::string> written = namesIn(file("cache"));
  ASSERT_GE(written.size(), 2u);
  const std::string held = "cache/" + written.front();
  ASSERT_EQ(unlink(file(held).c_str()), 0);
  ASSERT_EQ(unlink(file("cache/" + written.back()).c_str()), 0);
  ASSERT_EQ(mkfifo(file(held).c_str(), 0600), 0);
  ToolLimits limits;
  limits.seconds = 120;
  ToolResult r = runTavtool({"texcache", data, file("cache"), pictures}, limits);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("tavtool texcache: ERROR: Files: the cache file \"" + file("cache") + "/" + written.front() +
                       "\" is not a regular file; it is not replaced\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("tavtool texcache: 1 picture(s) could not be cached\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("1 cache files written"), std::string::npos) << r.out;
  EXPECT_EQ(nodeKind(file(held)), "FIFO");
  EXPECT_EQ(namesIn(file("cache")), written);  // the other one written again, no temporary file left
}

// Sets an environment variable for the tools this process starts while it lives.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
  ~ScopedVariable() { unsetenv(m_name); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* m_name;
};

// Every writer of the tools, with a FIFO put at the name its rename would replace after its last
// write (the test hook: no race): the check just before the rename finds it, the command fails
// with the line its refusal at the start gives (exit code 1, nothing on stdout, no "wrote"), the
// FIFO stays, nothing was written into it and no temporary file is left. Through a link the file
// the link leads to is the one looked at, and the link stays. texcache keeps its own rule: the
// cache file is left as it is with its ERROR line, the picture counts as one not cached, the
// others are written.
TEST_F(TavtoolOutput, ANodePutAtTheOutputsNameBeforeTheRenameIsNeverReplaced) {
  struct Way {
    const char* what;
    bool throughLink;  // OUT is "link", a link to "target", a regular file the command wrote before
  } ways[] = {{"a new output", false}, {"through a link", true}};
  for (const Writer& w : kWriters) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(w.name) + ", " + way.what);
      const std::string out = file(way.throughLink ? "link" : "out");
      const std::string replaced = file(way.throughLink ? "target" : "out");
      if (way.throughLink) {
        ASSERT_EQ(runTavtool(command(w.args, replaced)).exitCode, 0);
        ASSERT_EQ(symlink("target", out.c_str()), 0);
      }
      const std::vector<std::string> before = namesIn(dir.path());
      ToolLimits limits;
      limits.seconds = 60;
      ToolResult r;
      {
        ScopedVariable hook("TAV_TEST_FIFO_AT_RENAME", dir.path().c_str());
        r = runTavtool(command(w.args, out), limits);
      }
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_EQ(r.err, "tavtool " + std::string(w.name) + ": cannot write " + out + ": a FIFO, not a regular file\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(nodeKind(replaced), "FIFO");
      const int reader = open(replaced.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
      close(reader);
      std::vector<std::string> expected = before;
      if (!way.throughLink) {
        expected.push_back("out");
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(namesIn(dir.path()), expected);
      if (way.throughLink) {
        EXPECT_EQ(nodeKind(out), "link");
        EXPECT_EQ(linkTarget(out), "target");
        ASSERT_EQ(unlink(out.c_str()), 0);
      }
      ASSERT_EQ(unlink(replaced.c_str()), 0);
    }
  }

  const std::string data = std::string(TAV_SOURCE_DIR) + "/data";
  dir.mkdirs("cache");
  ToolResult all = runTavtool({"texcache", data, file("cache"), data + "/Common/Samples"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const std::vector<std::string> written = namesIn(file("cache"));
  ASSERT_GE(written.size(), 2u);
  for (const std::string& name : written) ASSERT_EQ(unlink(file("cache/" + name).c_str()), 0);
  ToolResult r;
  {
    ScopedVariable hook("TAV_TEST_FIFO_AT_RENAME", file("cache").c_str());
    r = runTavtool({"texcache", data, file("cache"), data + "/Common/Samples"});
  }
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(namesIn(file("cache")), written);  // one FIFO among them, no temporary file
  std::string fifo;
  for (const std::string& name : written) {
    if (nodeKind(file("cache/" + name)) == "FIFO") fifo += name;
  }
  ASSERT_EQ(fifo.size(), written.front().size()) << "one FIFO, not \"" << fifo << "\"";
  EXPECT_NE(r.err.find("tavtool texcache: ERROR: Files: the cache file \"" + file("cache") + "/" + fifo +
                       "\" is not a regular file; it is not replaced\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("tavtool texcache: 1 picture(s) could not be cached\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(std::to_string(written.size() - 1) + " cache files written"), std::string::npos) << r.out;
}

// The test hook acts only inside the folder its test names: set in a data maker's environment to
// anything else (the old switch "1", a relative name, another folder, a file), it never touches an
// output, and the output is replaced as without the hook. (The hook once took any value: an
// earlier out.json was deleted and a FIFO left in its place.) Every writer commits through the one
// output of engine/files/ToolOutput.h, which holds the hook.
TEST_F(TavtoolOutput, TheTestHookNeverTouchesAnOutputOutsideItsFolder) {
  dir.mkdirs("elsewhere");
  dir.mkdirs("outputs");
  const std::string out = file("outputs/out.json");
  const std::vector<std::string> settings = {"1", "outputs", "yes", file("elsewhere"), file("in.json")};
  for (const std::string& setting : settings) {
    SCOPED_TRACE("TAV_TEST_FIFO_AT_RENAME=" + setting);
    unlink(out.c_str());  // a FIFO a run left there would block the write
    dir.write("outputs/out.json", "an earlier output");
    ToolResult r;
    {
      ScopedVariable hook("TAV_TEST_FIFO_AT_RENAME", setting.c_str());
      ToolLimits limits;
      limits.seconds = 60;
      r = runTavtool({"json", file("in.json"), out}, limits);
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A FIFO left at the name would block the reading below: the case ends there.
    ASSERT_EQ(nodeKind(out), "file");
    EXPECT_EQ(dir.read("outputs/out.json"), "{\"a\":1,\"b\":2}");
    EXPECT_EQ(namesIn(file("outputs")), std::vector<std::string>{"out.json"});
  }
}

// Standard output is no file to refuse: "-" (pcm) and an omitted output (json) still print.
TEST_F(TavtoolOutput, StandardOutputIsStillWritten) {
  ToolResult json = runTavtool({"json", file("in.json")});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out, "{\"a\":1,\"b\":2}\n");
  ToolResult pcm = runTavtool({"pcm", file("sound.wav"), "-"});
  EXPECT_EQ(pcm.exitCode, 0) << pcm.err;
  ToolResult file = runTavtool({"pcm", dir.file("sound.wav"), dir.file("sound.raw")});
  ASSERT_EQ(file.exitCode, 0) << file.err;
  EXPECT_EQ(pcm.out, dir.read("sound.raw"));
  EXPECT_FALSE(pcm.out.empty());
}

}  // namespace output_cases
}  // namespace
