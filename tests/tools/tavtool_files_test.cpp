#include <gtest/gtest.h>

#include <string>

#include "engine/files/Blowfish.h"
#include "engine/files/Keys.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

TEST(TavtoolEfs, PackListAndCat) {
  TempDir dir;
  dir.write("in/Menu/Title.png", "title");
  dir.write("in/b.txt", "bee");
  dir.write("in/a.txt", "ay");
  dir.write("in/.svn/skip", "never packed");
  std::string archive = dir.file("out.efs");
  ToolResult pack = runTavtool({"efs", "pack", dir.file("in"), archive});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;

  ToolResult list = runTavtool({"efs", "list", archive});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "a.txt\nb.txt\nMenu/Title.png\n");

  ToolResult cat = runTavtool({"efs", "cat", archive, "MENU\\title.PNG"});
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "title");

  ToolResult skipped = runTavtool({"efs", "cat", archive, ".svn/skip"});
  EXPECT_EQ(skipped.exitCode, 1);
  EXPECT_EQ(skipped.out, "");

  // The same folder packs to the same bytes.
  std::string again = dir.file("again.efs");
  ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), again}).exitCode, 0);
  EXPECT_EQ(dir.read("out.efs"), dir.read("again.efs"));
}

TEST(TavtoolEfs, RefusesKeyCollisionsAndBadInput) {
  TempDir dir;
  dir.write("in/Name.txt", "1");
  dir.write("in/name.txt", "2");  // the same archive name
  ToolResult r = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("same archive key"), std::string::npos) << r.err;

  dir.write("junk.efs", "not an archive at all");
  ToolResult junk = runTavtool({"efs", "list", dir.file("junk.efs")});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_NE(junk.err.find("not a valid archive"), std::string::npos) << junk.err;

  EXPECT_EQ(runTavtool({"efs", "pack", dir.file("missing"), dir.file("x.efs")}).exitCode, 1);
  EXPECT_EQ(runTavtool({"efs"}).exitCode, 2);
  EXPECT_EQ(runTavtool({"efs", "unpack", "a", "b"}).exitCode, 2);
}

TEST(TavtoolExml, EncryptsWithTheEngineKey) {
  TempDir dir;
  std::string text = "<TAV><Thing id=\"x\"/></TAV>";  // 26 bytes: padded to 32
  dir.write("plain.xml", text);
  ToolResult enc = runTavtool({"exml", "encrypt", dir.file("plain.xml"), dir.file("c.exml")});
  ASSERT_EQ(enc.exitCode, 0) << enc.err;
  std::string cipherText = dir.read("c.exml");
  ASSERT_EQ(cipherText.size(), 32u);

  std::string expected = text + std::string(6, ' ');
  BlowfishCipher bf;
  bf.setKey(kXmlKey, kXmlKeyLength);
  bf.encryptECB(reinterpret_cast<uint8_t*>(&expected[0]), expected.size());
  bf.clear();
  EXPECT_EQ(cipherText, expected);

  ToolResult dec = runTavtool({"exml", "decrypt", dir.file("c.exml"), dir.file("back.xml")});
  ASSERT_EQ(dec.exitCode, 0) << dec.err;
  EXPECT_EQ(dir.read("back.xml"), text + std::string(6, ' '));

  dir.write("odd.exml", "12345");
  EXPECT_EQ(runTavtool({"exml", "decrypt", dir.file("odd.exml"), dir.file("o.xml")}).exitCode, 1);
  EXPECT_EQ(runTavtool({"exml", "rot13", dir.file("plain.xml"), dir.file("o.xml")}).exitCode, 2);
}
