// The jigsaw cutter (tools/jigsaw): a 3 by 3 grid over a 240 by 180 picture against its golden
// coordinates and mask, the mask's pieces covering the picture exactly once, the same output on
// every run, and its refusals.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int runCutter(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = JIGSAW_CUT_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace
