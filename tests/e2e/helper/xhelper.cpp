// A small X client for the end-to-end tests, doing what a window manager or a screenshot tool
// would: find a window, send it the close request, read a pixel, unmap and map it.
//   xhelper find name|class TEXT   -> "id x y width height" (absolute position), exit 1 if none
//   xhelper close ID               -> WM_DELETE_WINDOW client message, as a window manager sends
//   xhelper pixel ID X Y           -> "r g b" of the window's pixel
//   xhelper unmap ID | map ID      -> how SDL on X11 sees a minimise and a restore
//   xhelper shot ID|root FILE      -> the window's (or the screen's) picture as a binary PPM
//   xhelper bind KEYSYM...         -> each key symbol not on the keyboard yet ("eacute",
//                                     "Cyrillic_ZHE") is put on a free key code, unshifted, to
//                                     stay: typing it later needs no remapping, which a client
//                                     under load may see only after the key press it was for
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool matches(Display* dpy, Window w, bool byClass, const char* text) {
  if (byClass) {
    XClassHint hint;
    if (!XGetClassHint(dpy, w, &hint)) return false;
    bool ok = hint.res_class && std::strcmp(hint.res_class, text) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return ok;
  }
  char* name = nullptr;
  if (!XFetchName(dpy, w, &name) || !name) return false;
  bool ok = std::strcmp(name, text) == 0;
  XFree(name);
  return ok;
}

Window search(Display* dpy, Window w, bool byClass, const char* text) {
  if (matches(dpy, w, byClass, text)) return w;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = search(dpy, children[i], byClass, text);
  if (children) XFree(children);
  return found;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xhelper find|close|pixel|unmap|map ...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "xhelper: no display\n");
    return 2;
  }
  const char* cmd = argv[1];
  int rc = 0;
  if (std::strcmp(cmd, "find") == 0 && argc == 4) {
    Window w = search(dpy, DefaultRootWindow(dpy), std::strcmp(argv[2], "class") == 0, argv[3]);
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child;
    if (w && XGetWindowAttributes(dpy, w, &a) && XTranslateCoordinates(dpy, w, a.root, 0, 0, &x, &y, &child)) {
      std::printf("%lu %d %d %d %d\n", w, x, y, a.width, a.height);
    } else {
      rc = 1;
    }
  } else if (std::strcmp(cmd, "close") == 0) {
    Window w = std::strtoul(argv[2], nullptr, 0);
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
  } else if (std::strcmp(cmd, "pixel") == 0 && argc == 5) {
    Window w = std::strtoul(argv[2], nullptr, 0);
    XImage* img = XGetImage(dpy, w, std::atoi(argv[3]), std::atoi(argv[4]), 1, 1, AllPlanes, ZPixmap);
    if (!img) {
      rc = 1;
    } else {
      unsigned long p = XGetPixel(img, 0, 0);
      std::printf("%lu %lu %lu\n", (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      XDestroyImage(img);
    }
  } else if (std::strcmp(cmd, "shot") == 0 && argc == 4) {
    // Read from the root window over the window's rectangle: a window partly off the screen (or
    // one the server has not backed) cannot be read itself (BadMatch), and the picture is what a
    // player sees. Parts off the screen stay black.
    const Window root = DefaultRootWindow(dpy);
    const Window w = std::strcmp(argv[2], "root") == 0 ? root : std::strtoul(argv[2], nullptr, 0);
    XWindowAttributes a, r;
    int wx = 0, wy = 0;
    Window child;
    const bool placed = XGetWindowAttributes(dpy, w, &a) && XGetWindowAttributes(dpy, root, &r) &&
                        XTranslateCoordinates(dpy, w, root, 0, 0, &wx, &wy, &child);
    const int x0 = placed ? std::max(wx, 0) : 0, y0 = placed ? std::max(wy, 0) : 0;
    const int x1 = placed ? std::min(wx + a.width, r.width) : 0, y1 = placed ? std::min(wy + a.height, r.height) : 0;
    XImage* img = placed && x1 > x0 && y1 > y0
                      ? XGetImage(dpy, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                                  AllPlanes, ZPixmap)
                      : nullptr;
    FILE* out = img ? std::fopen(argv[3], "wb") : nullptr;
    if (!out) {
      rc = 1;
    } else {
      std::fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          const int sx = wx + x, sy = wy + y;
          unsigned long p = sx >= x0 && sx < x1 && sy >= y0 && sy < y1 ? XGetPixel(img, sx - x0, sy - y0) : 0;
          const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 16) & 0xFF),
                                        static_cast<unsigned char>((p >> 8) & 0xFF), static_cast<unsigned char>(p & 0xFF)};
          std::fwrite(rgb, 1, 3, out);
        }
      }
      std::fclose(out);
    }
    if (img) XDestroyImage(img);
  } else if (std::strcmp(cmd, "bind") == 0) {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    for (int i = 2; i < argc; ++i) {
      const KeySym symbol = XStringToKeysym(argv[i]);
      if (symbol == NoSymbol) {
        rc = 1;
        continue;
      }
      if (XKeysymToKeycode(dpy, symbol) != 0) continue;
      int perCode = 0;
      KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
      int freeCode = 0;
      for (int code = maxCode; code >= minCode && !freeCode; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k) empty = empty && map[(code - minCode) * perCode + k] == NoSymbol;
        if (empty) freeCode = code;
      }
      XFree(map);
      if (!freeCode) {
        rc = 1;
        continue;
      }
      // The same symbol twice: no case conversion, so it types as named without shift.
      KeySym both[2] = {symbol, symbol};
      XChangeKeyboardMapping(dpy, freeCode, 2, both, 1);
      XSync(dpy, False);
    }
  } else if (std::strcmp(cmd, "unmap") == 0) {
    XUnmapWindow(dpy, std::strtoul(argv[2], nullptr, 0));
  } else if (std::strcmp(cmd, "map") == 0) {
    XMapWindow(dpy, std::strtoul(argv[2], nullptr, 0));
  } else {
    rc = 2;
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return rc;
}
