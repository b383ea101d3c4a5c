// The message box on the desktop (platform/MessageWindow.cpp): its word wrap, and the real window
// under the test's X server: caption, text, and each way the player dismisses it.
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

#include "platform/MessageWindow.h"
#include "platform/Output.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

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
      box = desk.findBox("Wendrick ? Z\xE4hler");  // WM_NAME is Latin-1: the dash becomes '?'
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
      EXPECT_NE(desk.findBox("Wendrick ? Z\xE4hler"), 0u);  // still up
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
    EXPECT_EQ(desk.findBox("Wendrick ? Z\xE4hler"), 0u);  // and it is gone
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
