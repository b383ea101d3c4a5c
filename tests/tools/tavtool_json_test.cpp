#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// Comments, white space, members out of order, a repeated key (the first value stays), escapes,
// a surrogate pair and numbers that a six-digit writer would spoil.
const char* kInput =
    "// options\n"
    "{ \"zeta\": [1, 2.5, -0, 1234567, 0.1, 1e300, true, false, null],\n"
    "  \"alpha\": {\"b\": \"x/y\\t\\u00e9\\ud83d\\ude00\\\"q\\\"\", \"a\": {}},\n"
    "  /* again */ \"alpha\": 5,\n"
    "  \"mid\": \"\\u0001caf\xC3\xA9\" }\n"
    "trailing text is not read";

const std::string kEngineForm =
    "{\"alpha\":{\"a\":{},\"b\":\"x\\/y\\t\xC3\xA9\xF0\x9F\x98\x80\\\"q\\\"\"},"
    "\"mid\":\"\\u0001caf\xC3\xA9\","
    "\"zeta\":[1,2.5,-0,1234567,0.1,1e+300,true,false,null]}";

// levels objects nested in one another around the number 1.
std::string deepObjects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"k\":";
  text += "1";
  for (int i = 0; i < levels; ++i) text += "}";
  return text;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace

TEST(TavtoolJson, GoodFileIsWrittenBackInTheEngineForm) {
  TempDir dir;
  dir.write("in.json", kInput);

  ToolResult toStdout = runTavtool({"json", dir.file("in.json")});
  EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, kEngineForm + "\n");
  EXPECT_EQ(toStdout.err, "");

  ToolResult toFile = runTavtool({"json", dir.file("in.json"), dir.file("out.json")});
  EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "tavtool json: wrote " + dir.file("out.json") + " (" + std::to_string(kEngineForm.size()) +
                            " bytes)\n");
  EXPECT_EQ(dir.read("out.json"), kEngineForm);

  // The engine's form is a fixed point: reading it back writes the same bytes.
  ToolResult again = runTavtool({"json", dir.file("out.json")});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, kEngineForm + "\n");
}

TEST(TavtoolJson, BadFilesGiveAnErrorAndANonZeroExit) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"array", "[1, 2, 3]"},
      {"cut", "{\"a\": [1, {\"b\": \"open"},
      {"word", "{\"a\": nul}"},
      {"empty", ""},
      {"too-deep", deepObjects(600)},
      {"bad-escape", "{\"a\": \"\\u12G4\"}"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.name, c.text);
    const std::string out = dir.file(std::string(c.name) + ".out");
    ToolResult r = runTavtool({"json", dir.file(c.name), out});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("tavtool json: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.file(c.name)), std::string::npos) << r.err;  // names the file
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists(out));  // nothing is written for a bad file
  }

  ToolResult missing = runTavtool({"json", dir.file("no-such-file.json")});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");

  ToolResult noFile = runTavtool({"json"});
  EXPECT_NE(noFile.exitCode, 0);
  EXPECT_NE(noFile.err.find("usage: tavtool"), std::string::npos) << noFile.err;
}

TEST(TavtoolJson, DeeplyNestedObjectsWithinTheLimitRoundTrip) {
  // 400 levels of objects: read and written back unchanged (the engine form of its own output).
  const std::string text = deepObjects(400);
  TempDir dir;
  dir.write("deep.json", text);
  ToolResult r = runTavtool({"json", dir.file("deep.json")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, text + "\n");
}

// A full disk while writing OUT keeps the old OUT whole and leaves no temporary file.
TEST(TavtoolJson, FullDiskKeepsTheOldOutput) {
  TempDir dir;
  std::string big = "{\"list\": [";
  for (int i = 0; i < 8000; ++i) big += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  big += "]}";
  dir.write("in.json", big);
  dir.write("out.json", "{\"old\":1}");
  ToolLimits full;
  full.fileSizeBytes = 8192;
  ToolResult r = runTavtool({"json", dir.file("in.json"), dir.file("out.json")}, full);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("tavtool json: cannot write " + dir.file("out.json")), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.json"), "{\"old\":1}");
  ToolResult ok = runTavtool({"json", dir.file("in.json"), dir.file("out.json")});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_GT(dir.read("out.json").size(), 8192u);
}

// A lone surrogate is written as a \u escape: another reader (python3's) takes the file and
// reads the same UTF-16 units back.
TEST(TavtoolJson, LoneSurrogatesReadBackInAnotherReader) {
  TempDir dir;
  dir.write("in.json", "{\"s\": \"a\\ud800b\\udc00c\\ud83d\\ude00\"}");
  ToolResult r = runTavtool({"json", dir.file("in.json"), dir.file("out.json")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.read("out.json"), "{\"s\":\"a\\ud800b\\udc00c\xF0\x9F\x98\x80\"}");
  const std::string script =
      "import json, sys\n"
      "s = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'))['s']\n"
      "units = s.encode('utf-16-le', 'surrogatepass')\n"
      "print(' '.join('%04x' % int.from_bytes(units[i:i + 2], 'little') for i in range(0, len(units), 2)))\n";
  dir.write("check.py", script);
  const std::string command = "python3 " + dir.file("check.py") + " " + dir.file("out.json") + " > " +
                              dir.file("units.txt") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("units.txt");
  EXPECT_EQ(dir.read("units.txt"), "0061 d800 0062 dc00 0063 d83d de00\n");
}
