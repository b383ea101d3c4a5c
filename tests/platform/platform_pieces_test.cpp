// The platform pieces the shell stands on: folders, the browser helper, compiled-in resources,
// cursors and the backdrop's picture placement.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Backdrop.h"
#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/Folders.h"
#include "platform/Resources.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Folders, UserFoldersFollowTheXdgRulesAndAreCreatedPrivate) {
  TempDir tmp;
  const std::string home = tmp.path() + "/home";
  const std::string xdg = tmp.path() + "/xdg/data";
  struct Case {
    const char* xdgData;   // XDG_DATA_HOME / XDG_CACHE_HOME, null: unset
    const char* home;      // HOME, null: unset
    bool known;
    std::string data;      // the application-data folder
    std::string cache;     // the cache folder (trailing slash)
  } cases[] = {
      {xdg.c_str(), home.c_str(), true, xdg, xdg + "/"},
      {"relative/ignored", home.c_str(), true, home + "/.local/share", home + "/.cache/"},
      {nullptr, home.c_str(), true, home + "/.local/share", home + "/.cache/"},
      {"", home.c_str(), true, home + "/.local/share", home + "/.cache/"},
      {nullptr, nullptr, false, "", ""},
      {nullptr, "not/absolute", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG=") + (c.xdgData ? c.xdgData : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
    ScopedEnv e1("XDG_DATA_HOME", c.xdgData), e2("XDG_CACHE_HOME", c.xdgData), e3("HOME", c.home);
    char out[512] = "junk";
    EXPECT_EQ(platformGetAppDataFolder(out, sizeof out), c.known);
    EXPECT_EQ(std::string(out), c.data);
    if (c.known) {
      EXPECT_EQ(modeOf(c.data), 0700u);
    }
    char cache[512] = "junk";
    EXPECT_EQ(platformGetCacheFolder(cache, sizeof cache), c.known);
    EXPECT_EQ(std::string(cache), c.cache);
  }
}

TEST(Folders, TooSmallBufferAndExistingFileAreRefused) {
  TempDir tmp;
  ScopedEnv e1("XDG_DATA_HOME", tmp.path().c_str());
  char small[4] = "abc";
  EXPECT_FALSE(platformGetAppDataFolder(small, sizeof small));
  EXPECT_EQ(small[0], '\0');

  tmp.write("afile", "x");
  EXPECT_FALSE(platformCreateFolder(tmp.file("afile").c_str()));
  EXPECT_TRUE(platformCreateFolder(tmp.file("newdir").c_str()));
  EXPECT_TRUE(platformCreateFolder(tmp.file("newdir").c_str()));  // existing is fine
  EXPECT_EQ(modeOf(tmp.file("newdir")), 0700u);
  EXPECT_TRUE(platformCreateFolders(tmp.file("a/b/c").c_str()));
  EXPECT_EQ(modeOf(tmp.file("a/b")), 0700u);
  EXPECT_FALSE(platformCreateFolders(tmp.file("afile/below").c_str()));
}

TEST(Browser, OpensThePageThroughTheHelperWithOneArgument) {
  TempDir tmp;
  const std::string out = tmp.file("args.txt");
  const std::string helper = tmp.file("fake-open");
  // The helper writes its argument count and arguments: a shell string would split or expand
  // the address below; an argument vector keeps it whole.
  tmp.write("fake-open", "#!/bin/sh\necho \"$#\" > '" + out + "'\nprintf '%s\\n' \"$@\" >> '" + out + "'\n");
  chmod(helper.c_str(), 0700);
  platformSetOpenUrlProgram(helper.c_str());
  const char* url = "http://example.test/a page?x=$HOME&y=`id`;";
  EXPECT_TRUE(platformOpenUrl(url));
  EXPECT_EQ(platformWaitOpenUrlHelpers(), 1);
  EXPECT_EQ(slurp(out), std::string("1\n") + url + "\n");
  platformSetOpenUrlProgram(nullptr);
}

// The player is told, in a message box naming the page, when the browser helper cannot be
// started or fails; the game is not held while the helper runs. The box says the cause in the
// player's words; the technical cause (the helper, its error or exit code) goes to stderr.
TEST(Browser, APlayerIsToldWhenTheHelperCannotStartOrFails) {
  TempDir tmp;
  tmp.mkdirs("empty");
  tmp.write("fails/xdg-open", "#!/bin/sh\nexit 1\n");
  tmp.write("killed/xdg-open", "#!/bin/sh\nkill -9 $$\n");
  tmp.write("works/xdg-open", "#!/bin/sh\nexit 0\n");
  for (const char* helper : {"fails/xdg-open", "killed/xdg-open", "works/xdg-open"}) chmod(tmp.file(helper).c_str(), 0700);
  const std::string told = "Can't open the web page\nThe page http://example.test/book could not be opened in your web browser: ";
  const std::string notOpened = ": the page http://example.test/book was not opened\n";
  struct Case {
    const char* fault;
    std::string path;   // PATH: where xdg-open is looked up
    bool started;
    std::string box;    // what the message box says ("" for none)
    std::string error;  // the ERROR line on stderr ("" for none)
  } cases[] = {
      {"no xdg-open on PATH passes in silence", tmp.file("empty"), false,
       told + "no program that opens web pages could be started on this computer.",
       "ERROR: Browser - xdg-open could not be started (No such file or directory)" + notOpened},
      {"a helper that exits 1 passes in silence", tmp.file("fails"), true,
       told + "the program that opens web pages reported a failure.",
       "ERROR: Browser - xdg-open ended with exit code 1" + notOpened},
      {"a helper killed by a signal passes in silence", tmp.file("killed"), true,
       told + "the program that opens web pages reported a failure.",
       "ERROR: Browser - xdg-open was stopped by signal 9" + notOpened},
      {"a helper that succeeded is reported as failed", tmp.file("works"), true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ScopedEnv path("PATH", c.path.c_str());
    LogCapture log;
    EXPECT_EQ(platformOpenUrl("http://example.test/book"), c.started);
    EXPECT_EQ(platformWaitOpenUrlHelpers(), c.started ? 1 : 0);
    EXPECT_EQ(log.messageBoxes(), c.box);
    EXPECT_EQ(log.debugger(), c.error);
  }
  LogCapture log;
  EXPECT_FALSE(platformOpenUrl(nullptr));
  EXPECT_TRUE(log.messageBoxes().empty());
}

namespace {
// The game's words for the box, as its string tables would give them (German), or half of them,
// or none.
bool germanTexts(OpenUrlFailureTexts& t) {
  std::snprintf(t.caption, sizeof t.caption, "%s", "Die Webseite l\xC3\xA4sst sich nicht \xC3\xB6""ffnen");
  std::snprintf(t.text, sizeof t.text, "%s", "<page> geht nicht auf: <why>. (<page>)");
  std::snprintf(t.notStarted, sizeof t.notStarted, "%s", "kein Programm startet");
  std::snprintf(t.failed, sizeof t.failed, "%s", "das Programm meldet einen Fehler");
  return true;
}
bool germanWithoutCauses(OpenUrlFailureTexts& t) {
  germanTexts(t);
  t.notStarted[0] = 0;  // a table that lacks a cause
  return true;
}
bool noTexts(OpenUrlFailureTexts& t) {
  t.caption[0] = 'x';  // a half answer is not used
  return false;
}
}  // namespace

// The box is wholly in the player's language when the game gives its words (each mark replaced,
// every time it occurs), and wholly English when it gives none or not all of them: never the
// English cause inside the player's words.
TEST(Browser, TheFailureBoxTakesThePlayersWords) {
  TempDir tmp;
  tmp.mkdirs("empty");
  tmp.write("fails/xdg-open", "#!/bin/sh\nexit 3\n");
  chmod(tmp.file("fails/xdg-open").c_str(), 0700);
  const std::string english = "Can't open the web page\nThe page http://example.test/b could not be opened in your web "
                              "browser: no program that opens web pages could be started on this computer.";
  struct Case {
    const char* fault;
    OpenUrlTexts texts;
    const char* path;  // below the temporary folder: where xdg-open is looked up
    std::string box;
  } cases[] = {
      {"the game's words are not used, or the English cause is put into them", &germanTexts, "empty",
       "Die Webseite l\xC3\xA4sst sich nicht \xC3\xB6""ffnen\nhttp://example.test/b geht nicht auf: kein Programm "
       "startet. (http://example.test/b)"},
      {"a failed helper's box ends in English", &germanTexts, "fails",
       "Die Webseite l\xC3\xA4sst sich nicht \xC3\xB6""ffnen\nhttp://example.test/b geht nicht auf: das Programm "
       "meldet einen Fehler. (http://example.test/b)"},
      {"a table without the cause mixes two languages", &germanWithoutCauses, "empty", english},
      {"without the game's words the box is not English", &noTexts, "empty", english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ScopedEnv path("PATH", tmp.file(c.path).c_str());
    platformSetOpenUrlTexts(c.texts);
    LogCapture log;
    platformOpenUrl("http://example.test/b");
    platformWaitOpenUrlHelpers();
    EXPECT_EQ(log.messageBoxes(), c.box);
  }
  platformSetOpenUrlTexts(nullptr);
}

TEST(Resources, DriverDialogAndStringTable) {
  const PlatformDialog* d = platformGetDialog(200);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "Video Card Driver Incompatible");
  EXPECT_STREQ(d->text,
               "OpenGL 2.0 incompatible video card detected. You probably need to update your video card driver.");
  const std::string url = d->supportUrl;
  ASSERT_GE(url.size(), 9u);
  EXPECT_EQ(url.substr(url.size() - 9), "/FAQ.html");
  EXPECT_EQ(platformGetDialog(201), nullptr);
  ASSERT_NE(platformLoadString(0), nullptr);
  EXPECT_EQ(platformLoadString(12345), nullptr);
}

TEST(Resources, BitmapsHaveTheirSizeAndRefuseAWrongBuffer) {
  int w = 0, h = 0;
  ASSERT_TRUE(platformBitmapSize("ICON", w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  std::vector<uint32_t> px(size_t(w) * h);
  EXPECT_FALSE(platformLoadBitmap("ICON", px.data(), px.size() - 1));
  ASSERT_TRUE(platformLoadBitmap("ICON", px.data(), px.size()));
  EXPECT_EQ(px[0] >> 24, 0u);              // transparent corner
  EXPECT_EQ(px[16 * 32 + 16] >> 24, 0xFFu);  // opaque centre
  ASSERT_TRUE(platformBitmapSize("BACKDROP", w, h));
  EXPECT_EQ(h, 768);
  EXPECT_FALSE(platformBitmapSize("NOPE", w, h));
}

TEST(Cursor, ArrowAndBlankArt) {
  CursorArt arrow, blank;
  ASSERT_TRUE(platformCursorArt("CURSOR", arrow));
  ASSERT_TRUE(platformCursorArt("BLANK", blank));
  CursorArt none;
  EXPECT_FALSE(platformCursorArt("ARROW", none));
  EXPECT_FALSE(platformCursorArt(nullptr, none));
  EXPECT_EQ(arrow.width % 8, 0);
  EXPECT_EQ(arrow.hotX, 0);
  EXPECT_EQ(arrow.hotY, 0);
  // The tip pixel (0,0) is black; (1,2) is the white inside; (15,0) is transparent.
  auto bit = [](const uint8_t* plane, int w, int x, int y) { return (plane[y * (w / 8) + x / 8] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(bit(arrow.data, arrow.width, 0, 0), 1);
  EXPECT_EQ(bit(arrow.mask, arrow.width, 0, 0), 1);
  EXPECT_EQ(bit(arrow.data, arrow.width, 1, 2), 0);
  EXPECT_EQ(bit(arrow.mask, arrow.width, 1, 2), 1);
  EXPECT_EQ(bit(arrow.mask, arrow.width, 15, 0), 0);
  for (int i = 0; i < blank.width / 8 * blank.height; ++i) EXPECT_EQ(blank.mask[i], 0) << i;
}

TEST(Backdrop, PictureIsScaledLikeTheGameAndCentred) {
  struct Case {
    int clientW, clientH, bw, bh, surfaceW, surfaceH;
    BackdropRect want;
  } cases[] = {
      // 1920x1080 desktop, 1440x1080 game: scale 1.40625
      {1920, 1080, 1024, 768, 1440, 1080, {240, 0, 1440, 1080}},
      {1920, 1080, 1366, 768, 1440, 1080, {-0, 0, 1920, 1080}},
      // 1280x1024, 1280x960 game: scale 1.25; the picture is taller than wide is not: centred
      {1280, 1024, 1024, 768, 1280, 960, {0, 32, 1280, 960}},
      // a picture wider than the client: negative offset truncated toward zero
      {1000, 768, 1025, 768, 1024, 768, {-12, 0, 1025, 768}},
  };
  for (const Case& c : cases) {
    BackdropRect r = platformBackdropPlacement(c.clientW, c.clientH, c.bw, c.bh, c.surfaceW, c.surfaceH);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}
