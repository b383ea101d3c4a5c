// The message box on the desktop (platform/MessageWindow.cpp): its word wrap, the plain stand-ins
// for characters its font has no glyph for, and the real window under the test's X server:
// caption, text, the stand-ins drawn (and the glyphs drawn where the font has them), and each way
// the player dismisses it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "platform/EndSignals.h"
#include "platform/MessageWindow.h"
#include "platform/Output.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Word wrap with every code point 10 pixels wide.
int tenEach(const unsigned*, size_t count, void*) { return static_cast<int>(count) * 10; }

struct Lines {
  std::vector<unsigned> units;
  std::vector<std::string> got;
};

void collect(size_t begin, size_t count, void* user) {
  Lines& l = *static_cast<Lines*>(user);
  std::string line;
  for (size_t i = 0; i < count; ++i) line += static_cast<char>(l.units[begin + i]);
  l.got.push_back(line);
}

std::vector<std::string> wrapped(const std::string& text, int width) {
  Lines l;
  l.units.assign(text.begin(), text.end());
  const size_t n = platformWrapMessageText(l.units.data(), l.units.size(), width, &tenEach, &collect, &l);
  EXPECT_EQ(n, l.got.size());
  return l.got;
}

}  // namespace

TEST(MessageWindowWrap, BreaksAtSpacesAndNewlinesAndCutsOverlongWords) {
  struct Case {
    const char* fault;
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"an empty text shows no line", "", 100, {""}},
      {"a text that fits is broken", "short text", 100, {"short text"}},
      {"a line exactly as wide as allowed is broken", "abcd efghi", 100, {"abcd efghi"}},
      {"a break keeps the space at the line's end", "one two three four", 90, {"one two", "three", "four"}},
      {"a newline is not a break", "first\nsecond line", 200, {"first", "second line"}},
      {"an empty line between paragraphs is lost", "a\n\nb", 100, {"a", "", "b"}},
      {"an overlong word runs past the box", "abcdefghijklmnop xy", 50, {"abcde", "fghij", "klmno", "p xy"}},
      {"the name of a file is lost at a break",
       "kept as /home/a/WendrickVN.per.bad",
       100,
       {"kept as", "/home/a/We", "ndrickVN.p", "er.bad"}},
      {"trailing spaces widen the line", "word   ", 100, {"word"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(wrapped(c.text, c.width), c.lines);
  }
}

namespace {

// Code points of a UTF-8 text (the test's texts are well formed).
std::vector<unsigned> codePoints(const std::string& text) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// What a font draws of a text: its code points through the stand-ins, back as UTF-8 (the stand-ins
// are ASCII; what a font keeps is encoded again).
std::string drawable(const std::string& text, MessageHasGlyph has) {
  const std::vector<unsigned> units = codePoints(text);
  std::vector<unsigned> out(units.size() * kMessageStandInMax + 1);
  const size_t n = platformDrawableMessageText(units.data(), units.size(), has, nullptr, out.data());
  std::string back;
  for (size_t i = 0; i < n; ++i) {
    const unsigned cp = out[i];
    if (cp < 0x80) {
      back += static_cast<char>(cp);
    } else if (cp < 0x800) {
      back += static_cast<char>(0xC0 | (cp >> 6));
      back += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      back += static_cast<char>(0xE0 | (cp >> 12));
      back += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      back += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return back;
}

bool asciiFont(unsigned cp, void*) { return cp < 0x80; }
bool latin1Font(unsigned cp, void*) { return cp < 0x100; }
bool unicodeFont(unsigned, void*) { return true; }
// A font whose only glyphs are the letters and the space: no '"' to stand in with.
bool lettersFont(unsigned cp, void*) { return cp == ' ' || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }

}  // namespace

TEST(MessageWindowStandIns, EachTypographicCharacterHasItsPlainForm) {
  struct Case {
    unsigned codePoint;
    const char* standIn;  // null: none, the font's '?' is drawn
  } cases[] = {
      {0x201E, "\""}, {0x201C, "\""}, {0x201D, "\""}, {0x201F, "\""},  // German and English double quotes
      {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},   // single quotes and the apostrophe
      {0x2039, "'"},  {0x203A, "'"},  {0x00AB, "\""}, {0x00BB, "\""},  // guillemets
      {0x2013, "-"},  {0x2014, "-"},  {0x2010, "-"},  {0x2011, "-"},  {0x2212, "-"},  {0x00AD, "-"},
      {0x2026, "..."},
      {0x00A0, " "},  {0x202F, " "},  {0x2009, " "},                   // spaces
      {0x00E4, "ae"}, {0x00F6, "oe"}, {0x00FC, "ue"}, {0x00C4, "Ae"}, {0x00D6, "Oe"}, {0x00DC, "Ue"},
      {0x00DF, "ss"}, {0x1E9E, "SS"},                                  // the German letters of the sample texts
      {0x2022, "*"},  {0x20AC, "EUR"},
      {0x4E2D, nullptr}, {0xFFFD, nullptr}, {0x1F600, nullptr}, {'a', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePoint);
    const char* got = platformMessageStandIn(c.codePoint);
    if (!c.standIn) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.standIn);
    EXPECT_LE(std::strlen(got), kMessageStandInMax);
  }
}

TEST(MessageWindowStandIns, AFontShowsWhatItHasAndPlainFormsForWhatItLacks) {
  const std::string german =  // „Grüße“ – bis gleich… (a German box's quotes, dash and ellipsis)
      "\xE2\x80\x9EGr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9C \xE2\x80\x93 bis gleich\xE2\x80\xA6\n\xE4\xB8\xAD!";
  struct Case {
    const char* fault;
    MessageHasGlyph font;
    std::string shown;
  } cases[] = {
      {"a Latin-1 font shows '?' for the quotes, dash and ellipsis", &latin1Font,
       "\"Gr\xC3\xBC\xC3\x9F" "e\" - bis gleich...\n?!"},
      {"an ASCII font shows '?' for the umlauts", &asciiFont, "\"Gruesse\" - bis gleich...\n?!"},
      {"a font with every glyph gets stand-ins", &unicodeFont, german},
      {"a stand-in is drawn with glyphs the font lacks", &lettersFont, "?Gruesse? ? bis gleich?\n?!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(drawable(german, c.font), c.shown);
  }
  EXPECT_EQ(drawable("", &asciiFont), "");
}

TEST(MessageWindow, WithoutADisplayNothingIsShownAndStderrHasTheText) {
  ScopedEnv noDisplay("DISPLAY", nullptr);
  EXPECT_FALSE(platformShowMessageWindow(kMessageBoxError, "Caption", "Text"));
  // The public call returns at once: the text went to stderr (and a sink, when one is installed).
  LogCapture log;
  platformMessageBox(kMessageBoxError, "Can't start the game", "No X display");
  EXPECT_EQ(log.messageBoxes(), "Can't start the game\nNo X display");
}

namespace {

// The test's own view of the X server: finds the box, reads it, and acts on it.
class Desktop {
public:
  Desktop() : m_dpy(XOpenDisplay(nullptr)) {}
  ~Desktop() {
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  Display* display() const { return m_dpy; }

  // The viewable box window of that title (WM_NAME), or 0.
  Window findBox(const std::string& title) {
    Window root = DefaultRootWindow(m_dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(m_dpy, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XClassHint hint{nullptr, nullptr};
      bool ours = XGetClassHint(m_dpy, children[i], &hint) && hint.res_class &&
                  std::strcmp(hint.res_class, kMessageWindowClass) == 0;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      char* name = nullptr;
      if (ours && XFetchName(m_dpy, children[i], &name) && name) {
        XWindowAttributes a;
        if (title == name && XGetWindowAttributes(m_dpy, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  std::string property(Window w, const char* name) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(m_dpy, w, XInternAtom(m_dpy, name, False), 0, 1024, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      value.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    return value;
  }

  // The window's geometry on the screen.
  bool geometry(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes a;
    Window child;
    if (!XGetWindowAttributes(m_dpy, w, &a)) return false;
    width = a.width;
    height = a.height;
    return XTranslateCoordinates(m_dpy, w, a.root, 0, 0, &x, &y, &child);
  }

  // Rows of the window that hold ink (a pixel darker than the background), grouped into bands of
  // consecutive rows: the text lines, then the button.
  std::vector<std::pair<int, int>> inkBands(Window w, int width, int height) {
    std::vector<std::pair<int, int>> bands;
    XImage* image =
        XGetImage(m_dpy, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return bands;
    const unsigned long background = XGetPixel(image, 0, 0);
    bool inBand = false;
    for (int y = 0; y < height; ++y) {
      bool ink = false;
      // Columns inside the margins only: the button's frame spans rows of its own.
      for (int x = 8; x < width - 8 && !ink; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        ink = p != background && (p & 0xFF) < 0x90 && ((p >> 8) & 0xFF) < 0x90;
      }
      if (ink && !inBand) bands.push_back({y, y});
      if (ink) bands.back().second = y;
      inBand = ink;
    }
    XDestroyImage(image);
    return bands;
  }

  void sendClose(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, w, False, NoEventMask, &ev);
    XFlush(m_dpy);
  }

private:
  Display* m_dpy;
};

constexpr auto kDeadline = std::chrono::seconds(60);

int run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

namespace {
// No capture sink while it lives: the message box opens its window as for a player.
class WithoutSink {
public:
  WithoutSink() : m_sink(platformGetOutputSink(&m_user)) { platformSetOutputSink(nullptr, nullptr); }
  ~WithoutSink() { platformSetOutputSink(m_sink, m_user); }

private:
  void* m_user = nullptr;
  OutputSink m_sink;
};
}  // namespace

TEST(MessageWindow, ShowsCaptionAndWrappedTextAndReturnsOnEachWayOfDismissing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the tests run under xvfb-run)";
  WithoutSink player;
  Desktop desk;
  ASSERT_NE(desk.display(), nullptr);
  enum class Dismiss { ClickOk, Enter, Escape, WindowClose };
  struct Case {
    const char* fault;
    Dismiss how;
    bool clickBesideFirst;  // a click on the text first, which must not end the box
    const char* otherKeys;  // keys pressed first, which must not end the box either (or null)
  } cases[] = {
      {"a click on OK does not return", Dismiss::ClickOk, true, nullptr},
      {"Enter does not return, or another key ends the box", Dismiss::Enter, false, "a space Tab"},
      {"Escape does not return, or another key ends the box", Dismiss::Escape, false, "BackSpace Up F1"},
      {"the window's close does not return", Dismiss::WindowClose, false, nullptr},
  };
  // Three paragraphs; the last wraps (480 pixels at most) into two lines.
  const std::string text =
      "The saved game could not be read.\nIt was kept as WendrickVN.per.bad.\n"
      "A new game begins: every chapter, option and name starts again from the beginning as on the first day.";
  const char* caption = "Wendrick \xE2\x80\x93 Z\xC3\xA4hler";  // "Wendrick – Zähler"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The first case through the engine's call (no capture sink installed), the others directly.
    auto shown = std::async(std::launch::async, [&] {
      if (c.how != Dismiss::ClickOk) return platformShowMessageWindow(kMessageBoxError, caption, text.c_str());
      platformMessageBox(kMessageBoxError, caption, text.c_str());
      return true;
    });
    Window box = 0;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!box && std::chrono::steady_clock::now() < end) {
      box = desk.findBox("Wendrick - Z\xE4hler");  // WM_NAME is Latin-1: the dash stands in as '-'
      if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_NE(box, 0u);
    EXPECT_EQ(desk.property(box, "_NET_WM_NAME"), caption);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(desk.geometry(box, x, y, w, h));
    // The caption line, four text lines and the button's label: six bands of ink, once painted.
    std::vector<std::pair<int, int>> bands;
    while (std::chrono::steady_clock::now() < end && (bands = desk.inkBands(box, w, h)).size() < 6)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_LT(bands[5].first, h);
    EXPECT_GT(bands[5].first, bands[4].second + 8);  // the button lies below the text
    EXPECT_GE(w, 300);                               // as wide as the long paragraph's first line
    EXPECT_LE(w, 480 + 2 * 16);

    if (c.clickBesideFirst) {
      run("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + bands[1].first) + " click 1");
      EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    }
    if (c.otherKeys) {
      run(std::string("xdotool key ") + c.otherKeys);
      EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
      EXPECT_NE(desk.findBox("Wendrick - Z\xE4hler"), 0u);  // still up
    }
    switch (c.how) {
      case Dismiss::ClickOk:
        run("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + bands[5].first) + " click 1");
        break;
      case Dismiss::Enter: run("xdotool key Return"); break;
      case Dismiss::Escape: run("xdotool key Escape"); break;
      case Dismiss::WindowClose: desk.sendClose(box); break;
    }
    if (shown.wait_for(kDeadline) != std::future_status::ready) {
      XDestroyWindow(desk.display(), box);  // ends the box so that the test can end
      XFlush(desk.display());
      ADD_FAILURE() << "the box did not return";
    }
    EXPECT_TRUE(shown.get());
    XSync(desk.display(), False);
    EXPECT_EQ(desk.findBox("Wendrick - Z\xE4hler"), 0u);  // and it is gone
  }
}

// Once the system has asked the game to end, no box waits for the player: a box on the screen
// closes when the signal comes, also when the game takes the signal at once (its main loop does,
// and then leaves, and the leave's own box follows), and a box asked for after the signal never
// opens. Each row would otherwise wait for a player who is not there.
TEST(MessageWindow, AnEndSignalClosesTheBoxAndKeepsLaterBoxesFromOpening) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the tests run under xvfb-run)";
  WithoutSink player;
  Desktop desk;
  ASSERT_NE(desk.display(), nullptr);
  enum class When { WhileShownLeftPending, WhileShownAndTaken, TakenBeforeTheBox };
  struct Case {
    const char* fault;
    When when;
  } cases[] = {
      {"a box stays after a signal", When::WhileShownLeftPending},
      {"a box stays once the game has taken the signal", When::WhileShownAndTaken},
      {"a box asked for after the signal was taken waits for the player", When::TakenBeforeTheBox},
  };
  constexpr auto kNoWait = std::chrono::seconds(10);  // a box that closes at once takes milliseconds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    platformCatchEndSignals();
    if (c.when == When::TakenBeforeTheBox) {
      ASSERT_EQ(raise(SIGTERM), 0);
      ASSERT_EQ(platformTakeEndSignal(), SIGTERM);
    }
    auto shown = std::async(std::launch::async, [] {
      platformMessageBox(kMessageBoxWarning, "Your game was not saved", "The game ends without saving.");
    });
    if (c.when != When::TakenBeforeTheBox) {
      Window box = 0;
      const auto end = std::chrono::steady_clock::now() + kDeadline;
      while (!box && std::chrono::steady_clock::now() < end) {
        box = desk.findBox("Your game was not saved");
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      ASSERT_NE(box, 0u);
      ASSERT_EQ(raise(SIGTERM), 0);
      if (c.when == When::WhileShownAndTaken) EXPECT_EQ(platformTakeEndSignal(), SIGTERM);
    }
    const bool returned = shown.wait_for(kNoWait) == std::future_status::ready;
    EXPECT_TRUE(returned);
    if (!returned) {
      // Ends the box so that the test can end.
      if (const Window box = desk.findBox("Your game was not saved")) XDestroyWindow(desk.display(), box);
      XFlush(desk.display());
      EXPECT_EQ(shown.wait_for(kDeadline), std::future_status::ready);
    }
    XSync(desk.display(), False);
    EXPECT_EQ(desk.findBox("Your game was not saved"), 0u);
    platformReleaseEndSignals();
  }
}

// A window that covers the box (another game's, started beside it) does not hide it: the box
// comes back on top, each time, until it is dismissed. Another message box over it stays there:
// two boxes never take turns for ever.
TEST(MessageWindow, ComesBackAboveAWindowThatCoversItButNotAboveAnotherBox) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the tests run under xvfb-run)";
  WithoutSink player;
  Desktop desk;
  ASSERT_NE(desk.display(), nullptr);
  Display* dpy = desk.display();
  auto shown = std::async(std::launch::async, [] { return platformShowMessageWindow(kMessageBoxInformation, "Covered", "Text"); });
  Window box = 0;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!box && std::chrono::steady_clock::now() < end) {
    box = desk.findBox("Covered");
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ASSERT_NE(box, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(desk.geometry(box, x, y, w, h));
  // Whether the box lies above the window in the root's stacking order.
  auto boxAbove = [&](Window other) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int boxAt = -1, otherAt = -1;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        if (children[i] == box) boxAt = static_cast<int>(i);
        if (children[i] == other) otherAt = static_cast<int>(i);
      }
      XFree(children);
    }
    return boxAt > otherAt;
  };
  auto cover = [&](bool asBox) {
    Window c = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x - 10, y - 10, static_cast<unsigned>(w + 20),
                                   static_cast<unsigned>(h + 20), 0, 0, 0);
    if (asBox) {
      XClassHint hint;
      hint.res_name = const_cast<char*>("tavmessagebox");
      hint.res_class = const_cast<char*>(kMessageWindowClass);
      XSetClassHint(dpy, c, &hint);
    }
    XMapRaised(dpy, c);
    XSync(dpy, False);
    return c;
  };
  std::vector<Window> covers;
  // Another box over it first: after a while it is still on top.
  covers.push_back(cover(true));
  EXPECT_FALSE(boxAbove(covers.back()));
  EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  EXPECT_FALSE(boxAbove(covers.back()));
  // Plain windows over it, one after the other: the box comes back on top of each.
  for (int i = 0; i < 2; ++i) {
    covers.push_back(cover(false));
    bool back = false;
    while (!(back = boxAbove(covers.back())) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(back) << "cover " << i;
  }
  for (Window c : covers) XDestroyWindow(dpy, c);
  XSync(dpy, False);
  run("xdotool key Return");
  if (shown.wait_for(kDeadline) != std::future_status::ready) {
    XDestroyWindow(dpy, box);
    XFlush(dpy);
    ADD_FAILURE() << "the box did not return";
  }
  EXPECT_TRUE(shown.get());
}

namespace {

// A 13-pixel "fixed" font in Unicode encoding (BDF, which the X server reads from a folder on its
// font path): every printable ASCII character and the German quotes U+201E and U+201C, each glyph
// a pattern of its own, so that a quote drawn as '"' and one drawn with its own glyph differ.
class UnicodeTestFont {
public:
  explicit UnicodeTestFont(Display* dpy) : m_dpy(dpy) {
    std::vector<unsigned> glyphs;
    for (unsigned c = 0x20; c < 0x7F; ++c) glyphs.push_back(c);
    glyphs.push_back(0x201C);
    glyphs.push_back(0x201E);
    std::string bdf = std::string("STARTFONT 2.1\nFONT ") + kName +
                      "\nSIZE 13 75 75\nFONTBOUNDINGBOX 7 13 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 11\n"
                      "FONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                      "CHARS " + std::to_string(glyphs.size()) + "\n";
    for (unsigned c : glyphs) {
      bdf += "STARTCHAR U" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
             "\nSWIDTH 538 0\nDWIDTH 7 0\nBBX 7 13 0 -2\nBITMAP\n";
      for (unsigned row = 0; row < 13; ++row) {
        const unsigned bits = c == ' ' ? 0u : ((c * 2654435761u) >> (row + 3)) & 0xFEu;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bits);
        bdf += std::string(hex) + "\n";
      }
      bdf += "ENDCHAR\n";
    }
    bdf += "ENDFONT\n";
    m_dir.write("tavtest.bdf", bdf);
    m_dir.write("fonts.dir", std::string("1\ntavtest.bdf ") + kName + "\n");
    // The folder goes first on the server's font path, until this goes.
    m_old = XGetFontPath(m_dpy, &m_oldCount);
    std::vector<char*> path;
    std::string dir = m_dir.path() + "/";
    path.push_back(&dir[0]);
    for (int i = 0; i < m_oldCount; ++i) path.push_back(m_old[i]);
    // A server that refuses the folder answers with an error, which is not to end the test.
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSetFontPath(m_dpy, path.data(), static_cast<int>(path.size()));
    XSync(m_dpy, False);
    XSetErrorHandler(before);
  }
  ~UnicodeTestFont() {
    if (m_old) {
      XSetFontPath(m_dpy, m_old, m_oldCount);
      XFreeFontPath(m_old);
    }
    XSync(m_dpy, False);
  }
  // Whether the server now gives the font for a Unicode "fixed" of 13 pixels.
  bool served() const {
    int count = 0;
    char** names = XListFonts(m_dpy, kName, 1, &count);
    if (names) XFreeFontNames(names);
    return count > 0;
  }

  static constexpr const char* kName = "-tavtest-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1";

private:
  Display* m_dpy;
  TempDir m_dir;
  char** m_old = nullptr;
  int m_oldCount = 0;
};

// The pixels of a box of that caption and text as it stands painted on the screen (empty when it
// did not show), after which it is closed.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
};
Picture boxPicture(Desktop& desk, const char* caption, const std::string& text) {
  Picture picture;
  auto shown = std::async(std::launch::async,
                          [&] { return platformShowMessageWindow(kMessageBoxInformation, caption, text.c_str()); });
  Window box = 0;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!box && std::chrono::steady_clock::now() < end) {
    box = desk.findBox(caption);
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  int x = 0, y = 0;
  if (box && desk.geometry(box, x, y, picture.width, picture.height)) {
    // Painted: the caption, the text and the button; then the same picture twice in a row.
    while (std::chrono::steady_clock::now() < end && desk.inkBands(box, picture.width, picture.height).size() < 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::vector<unsigned long> last;
    while (std::chrono::steady_clock::now() < end) {
      XImage* image = XGetImage(desk.display(), box, 0, 0, static_cast<unsigned>(picture.width),
                                static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
      if (!image) break;
      picture.pixels.clear();
      for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column) picture.pixels.push_back(XGetPixel(image, column, row));
      XDestroyImage(image);
      if (picture.pixels == last) break;
      last = picture.pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    desk.sendClose(box);
  }
  if (shown.wait_for(kDeadline) != std::future_status::ready) {
    if (box) XDestroyWindow(desk.display(), box);
    XFlush(desk.display());
    ADD_FAILURE() << "the box did not return";
  }
  shown.get();
  XSync(desk.display(), False);
  return picture;
}

}  // namespace

// A German text's quotes: with the server's Latin-1 "fixed" (Xvfb's only form of it) they are
// drawn as the plain '"', the same picture as a text written with '"'; with a Unicode font that
// has their glyphs they are drawn with them. Never a '?'.
TEST(MessageWindow, QuotesTheFontLacksAreDrawnAsPlainQuotesAndKeptWhereItHasThem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the tests run under xvfb-run)";
  WithoutSink player;
  Desktop desk;
  ASSERT_NE(desk.display(), nullptr);
  const char* caption = "Glyphs";
  const std::string german = "Im Ordner \xE2\x80\x9EWort\xE2\x80\x9C";  // Im Ordner „Wort“
  const std::string plain = "Im Ordner \"Wort\"";
  const std::string lost = "Im Ordner ?Wort?";

  {
    // The server's own fonts: only when none of them is a Unicode "fixed" does the box lack the
    // quotes' glyphs.
    int count = 0;
    char** names = XListFonts(desk.display(), "-*-fixed-*-iso10646-1", 1, &count);
    if (names) XFreeFontNames(names);
    if (count == 0) {
      SCOPED_TRACE("a font without the quotes");
      const Picture shown = boxPicture(desk, caption, german);
      ASSERT_FALSE(shown.pixels.empty());
      const Picture expected = boxPicture(desk, caption, plain);
      const Picture asked = boxPicture(desk, caption, lost);
      EXPECT_TRUE(shown.pixels == expected.pixels) << "the quotes are not drawn as '\"'";
      EXPECT_FALSE(shown.pixels == asked.pixels) << "the quotes are drawn as '?'";
    } else {
      std::printf("The server has a Unicode \"fixed\": the box draws the quotes with their glyphs\n");
    }
  }

  UnicodeTestFont font(desk.display());
  ASSERT_TRUE(font.served()) << "the X server does not read the test's font";
  SCOPED_TRACE("a font with the quotes");
  const Picture shown = boxPicture(desk, caption, german);
  ASSERT_FALSE(shown.pixels.empty());
  const Picture replaced = boxPicture(desk, caption, plain);
  const Picture asked = boxPicture(desk, caption, lost);
  EXPECT_EQ(shown.width, replaced.width);
  EXPECT_FALSE(shown.pixels == replaced.pixels) << "the font's own quotes are replaced";
  EXPECT_FALSE(shown.pixels == asked.pixels) << "the font's own quotes are drawn as '?'";
}
