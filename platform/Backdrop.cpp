#include "platform/Backdrop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/DisplayLoss.h"
#include "platform/Output.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

// The stretched picture, built off the main thread: nearest-neighbour scaling of the bitmap to
// the game's scale is some 50 ms of work for a 1920 by 1080 screen, which would otherwise come
// before the game's first frame. The black ground shows until it is there.
struct PictureBuild {
  std::thread worker;
  std::atomic<bool> done{false};
  uint32_t* pixels = nullptr;  // malloc'd; null when the picture could not be made
  BackdropRect placed{0, 0, 0, 0};
};

struct Backdrop {
  Display* dpy = nullptr;
  Window win = 0;
  Atom wmDelete = 0;
  int clientW = 0, clientH = 0;
  int surfaceW = 1024, surfaceH = 768;
  XImage* image = nullptr;  // the stretched picture, built for the current client size
  BackdropRect placed{0, 0, 0, 0};
  PictureBuild build;
  bool destroying = false;
};

Backdrop* g_backdrop = nullptr;
std::atomic<BackdropClosedHandler> g_closed{nullptr};

void freeImage(Backdrop& b) {
  if (b.image) {
    XDestroyImage(b.image);  // frees the pixel buffer too (malloc'd)
    b.image = nullptr;
  }
}

// The bitmap stretched into a picture of r's size (nearest neighbour), as the X server's 24-bit
// pixels; null when memory or the bitmap is missing. Touches no X connection.
uint32_t* stretchBitmap(const BackdropRect& r, int bw, int bh) {
  size_t srcCount = (size_t)bw * (size_t)bh;
  size_t dstCount = (size_t)r.width * (size_t)r.height;
  if (dstCount / (size_t)r.width != (size_t)r.height || dstCount > ((size_t)1 << 28)) return nullptr;
  uint32_t* src = static_cast<uint32_t*>(std::malloc(srcCount * sizeof(uint32_t)));
  uint32_t* dst = static_cast<uint32_t*>(std::malloc(dstCount * sizeof(uint32_t)));
  // Each column's source column, worked out once for all rows.
  int* columns = static_cast<int*>(std::malloc((size_t)r.width * sizeof(int)));
  if (!src || !dst || !columns || !platformLoadBitmap("BACKDROP", src, srcCount)) {
    std::free(src);
    std::free(dst);
    std::free(columns);
    return nullptr;
  }
  for (int x = 0; x < r.width; ++x) columns[x] = (int)((long long)x * bw / r.width);
  for (int y = 0; y < r.height; ++y) {
    int sy = (int)((long long)y * bh / r.height);
    const uint32_t* srow = src + (size_t)sy * bw;
    uint32_t* drow = dst + (size_t)y * r.width;
    for (int x = 0; x < r.width; ++x) drow[x] = srow[columns[x]] & 0x00FFFFFFu;
  }
  std::free(columns);
  std::free(src);
  return dst;
}

// Waits for a build under way and drops what it made.
void cancelBuild(Backdrop& b) {
  if (b.build.worker.joinable()) b.build.worker.join();
  std::free(b.build.pixels);
  b.build.pixels = nullptr;
  b.build.done.store(false);
}

// Starts building the stretched picture for the current client size; the picture shown so far
// goes (the black ground shows until the new one is there).
void buildImage(Backdrop& b) {
  cancelBuild(b);
  freeImage(b);
  int bw = 0, bh = 0;
  if (!platformBitmapSize("BACKDROP", bw, bh) || bw <= 0 || bh <= 0) return;
  BackdropRect r = platformBackdropPlacement(b.clientW, b.clientH, bw, bh, b.surfaceW, b.surfaceH);
  if (r.width <= 0 || r.height <= 0) return;
  int screen = DefaultScreen(b.dpy);
  Visual* visual = DefaultVisual(b.dpy, screen);
  int depth = DefaultDepth(b.dpy, screen);
  if (depth != 24 && depth != 32) return;  // the black ground alone
  if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) return;
  b.build.placed = r;
  PictureBuild* build = &b.build;
  try {
    build->worker = std::thread([build, r, bw, bh] {
      build->pixels = stretchBitmap(r, bw, bh);
      build->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // No thread to spare: built here.
    build->pixels = stretchBitmap(r, bw, bh);
    build->done.store(true, std::memory_order_release);
  }
}

void paint(Backdrop& b) {
  if (!b.image) return;
  GC gc = DefaultGC(b.dpy, DefaultScreen(b.dpy));
  XPutImage(b.dpy, b.win, gc, b.image, 0, 0, b.placed.x, b.placed.y, b.placed.width, b.placed.height);
}

// Takes a finished build: the picture is made and painted at once (an exposure that came while it
// was being built found nothing to paint).
void takeBuiltImage(Backdrop& b) {
  if (!b.build.done.load(std::memory_order_acquire)) return;
  if (b.build.worker.joinable()) b.build.worker.join();
  b.build.done.store(false);
  uint32_t* pixels = b.build.pixels;
  b.build.pixels = nullptr;
  if (!pixels) return;
  const BackdropRect& r = b.build.placed;
  int screen = DefaultScreen(b.dpy);
  b.image = XCreateImage(b.dpy, DefaultVisual(b.dpy, screen), DefaultDepth(b.dpy, screen), ZPixmap, 0,
                         reinterpret_cast<char*>(pixels), r.width, r.height, 32, r.width * 4);
  if (!b.image) {
    std::free(pixels);
    return;
  }
  b.placed = r;
  paint(b);
  XFlush(b.dpy);
}

void destroy(Backdrop* b) {
  if (!b) return;
  b->destroying = true;
  cancelBuild(*b);
  freeImage(*b);
  if (b->dpy) {
    if (b->win) XDestroyWindow(b->dpy, b->win);
    XSync(b->dpy, False);
    XCloseDisplay(b->dpy);
  }
  delete b;
}

}  // namespace

BackdropRect platformBackdropPlacement(int clientW, int clientH, int bitmapW, int bitmapH, int surfaceW,
                                       int surfaceH) {
  float sx = (float)surfaceW / 1024.0f;
  float sy = (float)surfaceH / 768.0f;
  int w = (int)((float)bitmapW * sx);
  int h = (int)((float)bitmapH * sy);
  BackdropRect r;
  r.width = w;
  r.height = h;
  r.x = (clientW - w) / 2;  // C++ division truncates toward zero
  r.y = (clientH - h) / 2;
  return r;
}

void platformSetBackdropClosedHandler(BackdropClosedHandler handler) { g_closed.store(handler); }

bool platformHasBackdrop() { return g_backdrop != nullptr; }

unsigned long platformBackdropWindow() { return g_backdrop ? g_backdrop->win : 0; }

bool platformCreateBackdrop(int gameX, int gameY, int surfaceW, int surfaceH) {
  platformDestroyBackdrop();
  PlatformWindowHandles game;
  if (!platformGetWindowHandles(game)) return false;
  Display* dpy = XOpenDisplay(DisplayString(static_cast<Display*>(game.display)));
  if (!dpy) {
    platformDebugOutput("Backdrop: cannot open a connection to the X server\n");
    return false;
  }
  Backdrop* b = new Backdrop;
  b->dpy = dpy;
  b->surfaceW = surfaceW;
  b->surfaceH = surfaceH;
  int screen = DefaultScreen(dpy);
  Window root = RootWindow(dpy, screen);
  b->clientW = DisplayWidth(dpy, screen);
  b->clientH = DisplayHeight(dpy, screen);

  XSetWindowAttributes attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.background_pixel = BlackPixel(dpy, screen);
  attrs.event_mask = ExposureMask | StructureNotifyMask;
  b->win = XCreateWindow(dpy, root, 0, 0, (unsigned)b->clientW, (unsigned)b->clientH, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel | CWEventMask, &attrs);
  if (!b->win) {
    destroy(b);
    return false;
  }
  // Empty title, our class, the close protocol and full screen.
  XStoreName(dpy, b->win, "");
  XClassHint cls;
  char className[] = "TAVVELKORBACKDROP";
  cls.res_name = className;
  cls.res_class = className;
  XSetClassHint(dpy, b->win, &cls);
  b->wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, b->win, &b->wmDelete, 1);
  Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
  Atom full = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(dpy, b->win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  hints.flags = PPosition | USPosition;
  XSetWMNormalHints(dpy, b->win, &hints);
  XMapWindow(dpy, b->win);

  buildImage(*b);

  // The game window becomes the backdrop's child (it keeps being SDL's window).
  XReparentWindow(dpy, game.wmWindow, b->win, gameX, gameY);
  XMapRaised(dpy, game.wmWindow);
  XSync(dpy, False);
  g_backdrop = b;
  return true;
}

void platformDestroyBackdrop() {
  Backdrop* b = g_backdrop;
  g_backdrop = nullptr;
  destroy(b);
}

void platformPumpBackdropEvents() {
  Backdrop* b = g_backdrop;
  if (!b) return;
  takeBuiltImage(*b);
  bool closed = false;
  while (XPending(b->dpy) > 0) {
    XEvent ev;
    XNextEvent(b->dpy, &ev);
    if (ev.xany.window != b->win) continue;
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) paint(*b);
        break;
      case ConfigureNotify:
        if (ev.xconfigure.width != b->clientW || ev.xconfigure.height != b->clientH) {
          b->clientW = ev.xconfigure.width;
          b->clientH = ev.xconfigure.height;
          buildImage(*b);
          XClearArea(b->dpy, b->win, 0, 0, 0, 0, True);
        }
        break;
      case ClientMessage:
        if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == b->wmDelete) closed = true;
        break;
      case DestroyNotify:
        // Destroyed by another client: the game window, its child, went with it. That is no
        // close but a lost window (platform/DisplayLoss.h); the shell ends the game.
        if (!b->destroying) {
          b->win = 0;  // already gone
          platformNoteGameWindowLost();
          return;
        }
        break;
      default:
        break;
    }
    if (closed) break;
  }
  if (closed) {
    if (BackdropClosedHandler h = g_closed.load()) h();
  }
}
