// tavtool profile: a second process that checks, prints and seals profile files with the game's
// own code; what it seals the game loads, and what the game saves it accepts.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/framework/ProfileTestSupport.h"
#include "tests/tools/ToolRunner.h"

TEST_F(ProfileTest, ToolSealsWhatTheGameLoadsAndReadsWhatTheGameSaves) {
  // Sealed by the tool, loaded by the game.
  m_dir.write("in.json",
              "{ \"fullscreen\": 0, \"profiles\": [ {\"name\": \"Ann\", \"data\": {\"x.seed\": 16777215}} ] }\n");
  ToolResult r = runTavtool({"profile", "seal", m_dir.file("in.json"), profilePath()});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::string text = "{\"fullscreen\":0,\"profiles\":[{\"data\":{\"x.seed\":16777215},\"name\":\"Ann\"}]}";
  EXPECT_EQ(fileBytes(), sealed(text));  // the game's form, sealed
  ProfileManager* pm = reopen();
  ASSERT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_FLOAT_EQ(pm->getFullscreen(), 0.0f);
  EXPECT_EQ(narrow(pm->getProfileName()), "Ann");
  EXPECT_EQ(pm->getInt(TavWString("x.seed")), 16777215);

  // Saved by the game, checked and printed by the tool in another process.
  pm->setInt(TavWString("venice.dock.timeLeft"), 1234567);
  ASSERT_TRUE(pm->save());
  r = runTavtool({"profile", "verify", profilePath()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, profilePath() + ": sealed\n");
  r = runTavtool({"profile", "dump", profilePath()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string bytes = fileBytes();
  EXPECT_EQ(r.out, bytes.substr(0, bytes.size() - 32) + "\n");
  EXPECT_NE(r.out.find("\"venice.dock.timeLeft\":1234567"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"x.seed\":16777215"), std::string::npos) << r.out;

  // Sealing in place re-seals a sealed file unchanged.
  r = runTavtool({"profile", "seal", profilePath()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fileBytes(), bytes);
}

TEST_F(ProfileTest, ToolReportsFilesTheGameWouldIgnore) {
  std::string bytes = sealed("{\"profiles\":[{\"name\":\"Ann\"}]}");
  bytes[bytes.find("Ann")] = 'B';
  writeFile(bytes);
  ToolResult r = runTavtool({"profile", "verify", profilePath()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tavtool profile: " + profilePath() + " is not sealed (the seal does not match the text)\n");
  r = runTavtool({"profile", "dump", profilePath()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("not sealed"), std::string::npos) << r.err;

  writeFile(sealed("{\"profiles\":7}"));
  r = runTavtool({"profile", "verify", profilePath()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("not shaped like a profile"), std::string::npos) << r.err;

  // Sealing refuses what the game would not load, and writes nothing then.
  m_dir.write("bad.json", "{\"profiles\":[1]}");
  r = runTavtool({"profile", "seal", m_dir.file("bad.json"), m_dir.file("out.per")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fileExists("out.per"));
  m_dir.write("bad.json", "not json");
  r = runTavtool({"profile", "seal", m_dir.file("bad.json"), m_dir.file("out.per")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fileExists("out.per"));

  EXPECT_EQ(runTavtool({"profile", "verify"}).exitCode, 2);
  EXPECT_EQ(runTavtool({"profile", "stamp", profilePath()}).exitCode, 2);
}
