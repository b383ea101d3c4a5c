// The jigsaw cutter (tools/jigsaw): a 3 by 3 grid over a 240 by 180 picture against its golden
// coordinates and mask, the mask's pieces covering the picture exactly once, the same output on
// every run, its refusals, and what it does with a node that is no regular file at an output's or
// the picture's name.
#include <gtest/gtest.h>
#include <dirent.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/FileNodes.h"

extern char** environ;

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a run of the cutter did: its exit code (-1 when it was killed at the deadline) and stderr.
struct CutterRun {
  int exitCode = -1;
  std::string err;
};

// Runs the cutter with extra environment entries ("NAME=value"), stderr to a file; a run that
// has not ended after 60 seconds (a tool blocked on a FIFO) is killed.
CutterRun runCutterFor(const TempDir& scratch, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<char*> argv;
  std::string program = JIGSAW_CUT_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = extraEnvironment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errFile = scratch.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  CutterRun run;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = fileBytes(errFile);
  return run;
}

// The cutter's exit code for a run whose stderr is not looked at.
int runCutter(const std::vector<std::string>& args) {
  TempDir scratch;
  return runCutterFor(scratch, args).exitCode;
}

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint8_t alpha(uint32_t x, uint32_t y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

bool readPng(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = png.width;
  image.height = png.height;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 200);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The pieces of the coordinates JSON the cutter writes (one entry a line).
struct Piece {
  int x0, y0, x1, y1, desX, desY;
  std::vector<int> graph;
};
std::vector<Piece> parsePieces(const std::string& json) {
  std::vector<Piece> pieces;
  std::istringstream in(json);
  std::string line;
  while (std::getline(in, line)) {
    Piece p{};
    if (std::sscanf(line.c_str(), "{\"src\":[%d,%d,%d,%d],\"des\":[%d,%d]", &p.x0, &p.y0, &p.x1, &p.y1, &p.desX, &p.desY) != 6)
      continue;
    const size_t at = line.find("\"graph\":[") + 9;
    std::istringstream graph(line.substr(at, line.find(']', at) - at));
    std::string item;
    while (std::getline(graph, item, ',')) p.graph.push_back(std::stoi(item));
    pieces.push_back(p);
  }
  return pieces;
}

const std::string kJigsawFixtures = std::string(TAV_SOURCE_DIR) + "/tests/tools/fixtures/jigsaw/";

TEST(JigsawCut, AThreeByThreeGridMatchesItsGoldenOutput) {
  TempDir tmp;
  ASSERT_TRUE(writePng(tmp.file("picture.png"), 240, 180));
  ASSERT_EQ(runCutter({tmp.file("picture.png"), "3", "3", tmp.file("mask.png"), tmp.file("pieces.json")}), 0);
  EXPECT_EQ(fileBytes(tmp.file("pieces.json")), fileBytes(kJigsawFixtures + "pieces.json"));
  Image mask, golden;
  ASSERT_TRUE(readPng(tmp.file("mask.png"), mask));
  ASSERT_TRUE(readPng(kJigsawFixtures + "mask.png", golden));
  EXPECT_EQ(mask.width, golden.width);
  EXPECT_EQ(mask.height, golden.height);
  EXPECT_TRUE(mask.rgba == golden.rgba) << "the mask differs from the golden one";

  // Every picture pixel lies in exactly one piece: the opaque mask pixels, taken back to the
  // picture through each piece's "src" and "des", cover it once.
  const std::vector<Piece> pieces = parsePieces(fileBytes(tmp.file("pieces.json")));
  ASSERT_EQ(pieces.size(), 9u);
  EXPECT_EQ(pieces[0].x0, 0);
  EXPECT_EQ(pieces[0].y0, 0);
  std::vector<int> cover(240 * 180, 0);
  for (const Piece& p : pieces) {
    ASSERT_LE(uint32_t(p.desX + p.x1 - p.x0), mask.width);
    ASSERT_LE(uint32_t(p.desY + p.y1 - p.y0), mask.height);
    for (int y = p.y0; y < p.y1; ++y) {
      for (int x = p.x0; x < p.x1; ++x) {
        const uint8_t a = mask.alpha(uint32_t(p.desX + x - p.x0), uint32_t(p.desY + y - p.y0));
        ASSERT_TRUE(a == 0 || a == 255);
        if (a) ++cover[size_t(y) * 240 + x];
      }
    }
  }
  for (size_t i = 0; i < cover.size(); ++i) ASSERT_EQ(cover[i], 1) << "pixel " << i % 240 << "," << i / 240;
  // Each piece borders its grid neighbours, and the links go both ways.
  EXPECT_EQ(pieces[4].graph, (std::vector<int>{1, 3, 5, 7}));
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (int n : pieces[i].graph) {
      const std::vector<int>& back = pieces[size_t(n)].graph;
      EXPECT_NE(std::find(back.begin(), back.end(), int(i)), back.end());
    }
  }
}

TEST(JigsawCut, TheSameInputGivesTheSameBytesAndAnotherSeedAnotherCut) {
  TempDir tmp;
  ASSERT_TRUE(writePng(tmp.file("picture.png"), 300, 200));
  for (const char* run : {"a", "b"}) {
    ASSERT_EQ(runCutter({tmp.file("picture.png"), "2", "4", tmp.file(std::string(run) + ".png"),
                         tmp.file(std::string(run) + ".json"), "9"}),
              0);
  }
  EXPECT_EQ(fileBytes(tmp.file("a.png")), fileBytes(tmp.file("b.png")));
  EXPECT_EQ(fileBytes(tmp.file("a.json")), fileBytes(tmp.file("b.json")));
  ASSERT_EQ(runCutter({tmp.file("picture.png"), "2", "4", tmp.file("c.png"), tmp.file("c.json"), "10"}), 0);
  EXPECT_NE(fileBytes(tmp.file("a.json")), fileBytes(tmp.file("c.json")));
}

TEST(JigsawCut, RefusesWhatItCannotCut) {
  TempDir tmp;
  ASSERT_TRUE(writePng(tmp.file("picture.png"), 100, 100));
  tmp.write("text.png", "not a picture");
  const std::string mask = tmp.file("m.png"), json = tmp.file("p.json");
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "0", "3", mask, json}), 1);
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "3", "17", mask, json}), 1);
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "10", "2", mask, json}), 1);  // cells under 16 pixels
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "-2", "2", mask, json}), 1);
  EXPECT_EQ(runCutter({tmp.file("text.png"), "2", "2", mask, json}), 1);
  EXPECT_EQ(runCutter({tmp.file("missing.png"), "2", "2", mask, json}), 1);
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "2", "2", tmp.file("no/such/folder/m.png"), json}), 1);
  EXPECT_EQ(runCutter({tmp.file("picture.png"), "2"}), 1);
}

// A node that is no regular file at either output's name is refused with one line before either
// output is written, and stays as it was: a FIFO (which an open for writing would block on), a
// folder, a link to a folder, to a FIFO or to nothing.
TEST(JigsawCut, ANodeThatIsNoRegularFileAtAnOutputsNameIsRefusedAndLeftAsItIs) {
  struct Node {
    const char* what;
    const char* cause;
  } nodes[] = {
      {"a FIFO", "a FIFO, not a regular file"},
      {"a folder", "Is a directory"},
      {"a link to a folder", "Is a directory"},
      {"a link to a FIFO", "a FIFO, not a regular file"},
      {"a link to nothing", "a link to nothing"},
  };
  for (int output : {0, 1}) {
    for (const Node& node : nodes) {
      SCOPED_TRACE(std::string(output == 0 ? "the mask, " : "the coordinates, ") + node.what);
      TempDir tmp, scratch;
      ASSERT_TRUE(writePng(scratch.file("picture.png"), 100, 100));
      const std::string at = tmp.file(output == 0 ? "m.png" : "p.json");
      const std::string what = node.what;
      if (what == "a FIFO") {
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
      }
      if (what == "a folder") tmp.mkdirs(output == 0 ? "m.png" : "p.json");
      if (what == "a link to a folder") {
        tmp.mkdirs("folder");
        ASSERT_EQ(symlink("folder", at.c_str()), 0);
      }
      if (what == "a link to a FIFO") {
        ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0600), 0);
        ASSERT_EQ(symlink("fifo", at.c_str()), 0);
      }
      if (what == "a link to nothing") {
        ASSERT_EQ(symlink("nowhere", at.c_str()), 0);
      }
      const std::vector<std::string> before = namesIn(tmp.path());
      const std::string kindBefore = nodeKind(at), linkBefore = linkTarget(at);
      const CutterRun run = runCutterFor(scratch, {scratch.file("picture.png"), "2", "2", tmp.file("m.png"), tmp.file("p.json")});
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(run.err, "jigsaw_cut: cannot write " + at + ": " + node.cause + "\n");
      // The node stays, and neither output was written.
      EXPECT_EQ(namesIn(tmp.path()), before);
      EXPECT_EQ(nodeKind(at), kindBefore);
      EXPECT_EQ(linkTarget(at), linkBefore);
      if (what == "a folder") {
        EXPECT_TRUE(namesIn(at).empty());
      }
      if (what == "a link to a folder") {
        EXPECT_TRUE(namesIn(tmp.file("folder")).empty());
      }
      if (what == "a FIFO" || what == "a link to a FIFO") {
        const int reader = open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char byte;
        EXPECT_LE(read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
        close(reader);
      }
    }
  }
}

// A link to a regular file at an output's name is written through: the link stays, the file it
// leads to takes the same bytes a plain output gets.
TEST(JigsawCut, ALinkToARegularFileAtAnOutputsNameIsWrittenThrough) {
  TempDir tmp;
  ASSERT_TRUE(writePng(tmp.file("picture.png"), 240, 180));
  ASSERT_EQ(runCutter({tmp.file("picture.png"), "3", "3", tmp.file("plain.png"), tmp.file("plain.json")}), 0);
  tmp.mkdirs("kept");
  tmp.write("kept/m.png", "old mask");
  tmp.write("kept/p.json", "old coordinates");
  ASSERT_EQ(symlink("kept/m.png", tmp.file("m.png").c_str()), 0);
  ASSERT_EQ(symlink(tmp.file("kept/p.json").c_str(), tmp.file("p.json").c_str()), 0);
  const CutterRun run = runCutterFor(tmp, {tmp.file("picture.png"), "3", "3", tmp.file("m.png"), tmp.file("p.json")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(nodeKind(tmp.file("m.png")), "link");
  EXPECT_EQ(nodeKind(tmp.file("p.json")), "link");
  EXPECT_EQ(linkTarget(tmp.file("m.png")), "kept/m.png");
  EXPECT_EQ(fileBytes(tmp.file("kept/m.png")), fileBytes(tmp.file("plain.png")));
  EXPECT_EQ(fileBytes(tmp.file("kept/p.json")), fileBytes(tmp.file("plain.json")));
  EXPECT_EQ(namesIn(tmp.file("kept")), (std::vector<std::string>{"m.png", "p.json"}));  // no temporary file left
}

// A FIFO put at the mask's name between its last write and its rename (the tools' test hook) is
// found by the check just before the rename: the FIFO stays, nothing is written into it, and the
// coordinates are not written either.
TEST(JigsawCut, AFifoPutAtAnOutputsNameBeforeTheRenameIsNeverReplaced) {
  for (bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "a new output");
    TempDir tmp, scratch;
    ASSERT_TRUE(writePng(scratch.file("picture.png"), 100, 100));
    const std::string replaced = tmp.file(throughLink ? "target.png" : "m.png");
    if (throughLink) {
      tmp.write("target.png", "old mask");
      ASSERT_EQ(symlink("target.png", tmp.file("m.png").c_str()), 0);
    }
    const CutterRun run = runCutterFor(scratch, {scratch.file("picture.png"), "2", "2", tmp.file("m.png"), tmp.file("p.json")},
                                       {"TAV_TEST_FIFO_AT_RENAME=" + tmp.path()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "jigsaw_cut: cannot write " + tmp.file("m.png") + ": a FIFO, not a regular file\n");
    EXPECT_EQ(nodeKind(replaced), "FIFO");
    if (throughLink) {
      EXPECT_EQ(nodeKind(tmp.file("m.png")), "link");
    }
    const int reader = open(replaced.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
    close(reader);
    EXPECT_EQ(namesIn(tmp.path()), throughLink ? (std::vector<std::string>{"m.png", "target.png"})
                                               : (std::vector<std::string>{"m.png"}));
  }
}

// A picture that is no regular file is refused with one line, never read: a FIFO would block the
// reader for ever.
TEST(JigsawCut, APictureThatIsNoRegularFileIsRefusedWithoutReadingIt) {
  struct Case {
    const char* what;
    const char* cause;
  } cases[] = {{"a FIFO", "a FIFO, not a regular file"}, {"a folder", "Is a directory"}, {"a link to a FIFO", "a FIFO, not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string picture = tmp.file("picture.png");
    const std::string what = c.what;
    if (what == "a FIFO") {
      ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
    }
    if (what == "a folder") tmp.mkdirs("picture.png");
    if (what == "a link to a FIFO") {
      ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0600), 0);
      ASSERT_EQ(symlink("fifo", picture.c_str()), 0);
    }
    const CutterRun run = runCutterFor(tmp, {picture, "2", "2", tmp.file("m.png"), tmp.file("p.json")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "jigsaw_cut: cannot read " + picture + ": " + c.cause + "\n");
    EXPECT_EQ(nodeKind(tmp.file("m.png")), "missing");
    EXPECT_EQ(nodeKind(tmp.file("p.json")), "missing");
  }
}

}  // namespace
