#include "platform/MessageWindow.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Backdrop.h"
#include "platform/EndSignals.h"
#include "platform/Output.h"
#include "platform/Window.h"

const char* const kMessageWindowClass = "TavMessageBox";

namespace {

constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 480;
constexpr int kMinBoxWidth = 260;
constexpr int kButtonWidth = 88;
constexpr int kEndSignalLookMs = 100;  // how often a waiting box looks for an end signal
constexpr unsigned kMissingGlyph = '?';
constexpr unsigned kReplacementCharacter = 0xFFFD;

// Fonts tried in order: the Unicode "fixed" fonts every X server with the standard fonts has,
// then whatever "fixed" means there (Latin-1 at least).
const char* const kFontNames[] = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1",
    "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1",
    "-*-fixed-medium-r-*--13-*-*-*-*-*-iso10646-1",
    "fixed",
};

// Plain ASCII for the characters a font may lack: typographic quotes, dashes and spaces, the
// ellipsis, and the letters of the game's languages beyond ASCII (German, for a font without
// Latin-1), each as its language writes it in plain letters.
struct StandIn {
  unsigned codePoint;
  const char* ascii;
};
const StandIn kStandIns[] = {
    {0x00A0, " "},   // no-break space
    {0x00AB, "\""},  // left guillemet
    {0x00BB, "\""},  // right guillemet
    {0x00AD, "-"},   // soft hyphen
    {0x00B7, "."},   // middle dot
    {0x00C4, "Ae"},  {0x00D6, "Oe"}, {0x00DC, "Ue"},  // German capitals with umlaut
    {0x00E4, "ae"},  {0x00F6, "oe"}, {0x00FC, "ue"},  // and small ones
    {0x00DF, "ss"},  // sharp s
    {0x1E9E, "SS"},  // capital sharp s
    {0x2007, " "},   // figure space
    {0x2009, " "},   // thin space
    {0x202F, " "},   // narrow no-break space
    {0x2010, "-"},   // hyphen
    {0x2011, "-"},   // non-breaking hyphen
    {0x2012, "-"},   // figure dash
    {0x2013, "-"},   // en dash
    {0x2014, "-"},   // em dash
    {0x2015, "-"},   // horizontal bar
    {0x2212, "-"},   // minus sign
    {0x2018, "'"},   // left single quote
    {0x2019, "'"},   // right single quote, apostrophe
    {0x201A, "'"},   // single low-9 quote
    {0x201B, "'"},   // single high-reversed-9 quote
    {0x2039, "'"},   // single left guillemet
    {0x203A, "'"},   // single right guillemet
    {0x201C, "\""},  // left double quote
    {0x201D, "\""},  // right double quote
    {0x201E, "\""},  // double low-9 quote (German opening quote)
    {0x201F, "\""},  // double high-reversed-9 quote
    {0x2022, "*"},   // bullet
    {0x2026, "..."},  // ellipsis
    {0x20AC, "EUR"},  // euro sign
    {0x2122, "(TM)"},  // trade mark sign
};

// UTF-8 to code points in a malloc'd array; a malformed sequence becomes U+FFFD.
unsigned* decodeUtf8(const char* text, size_t& count) {
  count = 0;
  const size_t length = text ? std::strlen(text) : 0;
  unsigned* out = static_cast<unsigned*>(std::malloc((length + 1) * sizeof(unsigned)));
  if (!out) return nullptr;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char b = s[i];
    unsigned cp = kReplacementCharacter;
    size_t need = 0;
    if (b < 0x80) cp = b;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, need = 1;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, need = 2;
    else if ((b & 0xF8) == 0xF0) cp = b & 0x07, need = 3;
    size_t used = 1;
    if (need) {
      bool good = true;
      for (size_t k = 1; good && k <= need; ++k) good = i + k < length && (s[i + k] & 0xC0) == 0x80;
      if (good) {
        for (size_t k = 1; k <= need; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        used = need + 1;
      } else {
        cp = kReplacementCharacter;
      }
    } else if (b >= 0x80) {
      cp = kReplacementCharacter;
    }
    out[count++] = cp;
    i += used;
  }
  return out;
}

// Whether the font draws the code point (a glyph of some width or ink).
bool hasGlyph(const XFontStruct* font, unsigned cp) {
  const unsigned byte1 = cp >> 8, byte2 = cp & 0xFF;
  if (cp > 0xFFFF || byte1 < font->min_byte1 || byte1 > font->max_byte1 || byte2 < font->min_char_or_byte2 ||
      byte2 > font->max_char_or_byte2)
    return false;
  if (!font->per_char) return true;
  const unsigned columns = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
  const XCharStruct& c = font->per_char[(byte1 - font->min_byte1) * columns + (byte2 - font->min_char_or_byte2)];
  return c.width != 0 || c.lbearing != 0 || c.rbearing != 0 || c.ascent != 0 || c.descent != 0;
}

XChar2b glyphOf(const XFontStruct* font, unsigned cp) {
  if (!hasGlyph(font, cp)) cp = kMissingGlyph;
  XChar2b c;
  c.byte1 = static_cast<unsigned char>(cp >> 8);
  c.byte2 = static_cast<unsigned char>(cp & 0xFF);
  return c;
}

// Runs of code points go to the font in chunks of this many glyphs.
constexpr size_t kChunk = 256;

int textWidth(const XFontStruct* font, const unsigned* units, size_t count) {
  XChar2b glyphs[kChunk];
  int width = 0;
  for (size_t done = 0; done < count;) {
    const size_t n = count - done < kChunk ? count - done : kChunk;
    for (size_t k = 0; k < n; ++k) glyphs[k] = glyphOf(font, units[done + k]);
    width += XTextWidth16(const_cast<XFontStruct*>(font), glyphs, static_cast<int>(n));
    done += n;
  }
  return width;
}

void drawText(Display* dpy, Window win, GC gc, const XFontStruct* font, int x, int y, const unsigned* units,
              size_t count) {
  XChar2b glyphs[kChunk];
  for (size_t done = 0; done < count;) {
    const size_t n = count - done < kChunk ? count - done : kChunk;
    for (size_t k = 0; k < n; ++k) glyphs[k] = glyphOf(font, units[done + k]);
    XDrawString16(dpy, win, gc, x, y, glyphs, static_cast<int>(n));
    x += XTextWidth16(const_cast<XFontStruct*>(font), glyphs, static_cast<int>(n));
    done += n;
  }
}

// A text broken into lines: its code points and each line's range.
struct WrappedText {
  unsigned* units = nullptr;
  size_t count = 0;
  size_t* begins = nullptr;  // count + 1 entries at most
  size_t* lengths = nullptr;
  size_t lines = 0;
  int widest = 0;
};

struct WrapTarget {
  WrappedText* wrapped;
  const XFontStruct* font;
};

int measureWithFont(const unsigned* units, size_t count, void* user) {
  return textWidth(static_cast<WrapTarget*>(user)->font, units, count);
}

void keepLine(size_t begin, size_t count, void* user) {
  WrapTarget* target = static_cast<WrapTarget*>(user);
  WrappedText& w = *target->wrapped;
  w.begins[w.lines] = begin;
  w.lengths[w.lines] = count;
  ++w.lines;
  const int width = textWidth(target->font, w.units + begin, count);
  if (width > w.widest) w.widest = width;
}

bool fontHasGlyph(unsigned cp, void* font) { return hasGlyph(static_cast<const XFontStruct*>(font), cp); }

bool isLatin1(unsigned cp, void*) { return cp < 0x100; }

// The text's code points as the font draws them (stand-ins for the glyphs it lacks); malloc'd.
unsigned* drawableUnits(const char* text, const XFontStruct* font, size_t& count) {
  unsigned* decoded = decodeUtf8(text, count);
  unsigned* shown = static_cast<unsigned*>(std::malloc((count * kMessageStandInMax + 1) * sizeof(unsigned)));
  if (decoded && shown) {
    count = platformDrawableMessageText(decoded, count, &fontHasGlyph, const_cast<XFontStruct*>(font), shown);
  } else {
    std::free(shown);
    shown = nullptr;
    count = 0;
  }
  std::free(decoded);
  return shown;
}

bool wrap(const char* text, const XFontStruct* font, WrappedText& w) {
  w.units = drawableUnits(text, font, w.count);
  w.begins = static_cast<size_t*>(std::malloc((w.count + 1) * sizeof(size_t)));
  w.lengths = static_cast<size_t*>(std::malloc((w.count + 1) * sizeof(size_t)));
  if (!w.units || !w.begins || !w.lengths) return false;
  WrapTarget target{&w, font};
  platformWrapMessageText(w.units, w.count, kMaxTextWidth, &measureWithFont, &keepLine, &target);
  return true;
}

void release(WrappedText& w) {
  std::free(w.units);
  std::free(w.begins);
  std::free(w.lengths);
  w = WrappedText();
}

// A colour of the default colour map, or the fallback pixel when it cannot be had.
unsigned long colour(Display* dpy, int screen, unsigned short r, unsigned short g, unsigned short b,
                     unsigned long fallback) {
  XColor c;
  c.red = static_cast<unsigned short>(r * 257);
  c.green = static_cast<unsigned short>(g * 257);
  c.blue = static_cast<unsigned short>(b * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(dpy, DefaultColormap(dpy, screen), &c) ? c.pixel : fallback;
}

struct Box {
  Display* dpy = nullptr;
  Window win = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  WrappedText caption, body;
  int width = 0, height = 0;
  int lineHeight = 0;
  int buttonX = 0, buttonY = 0, buttonW = kButtonWidth, buttonH = 0;
  bool pressed = false;
  unsigned long background = 0, ink = 0, heading = 0, light = 0, shadow = 0, face = 0;
};

bool insideButton(const Box& b, int x, int y) {
  return x >= b.buttonX && x < b.buttonX + b.buttonW && y >= b.buttonY && y < b.buttonY + b.buttonH;
}

void paint(Box& b) {
  Display* dpy = b.dpy;
  XSetForeground(dpy, b.gc, b.background);
  XFillRectangle(dpy, b.win, b.gc, 0, 0, static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
  const int ascent = b.font->ascent;
  int y = kMargin + ascent;
  XSetForeground(dpy, b.gc, b.heading);
  for (size_t i = 0; i < b.caption.lines; ++i, y += b.lineHeight)
    drawText(dpy, b.win, b.gc, b.font, kMargin, y, b.caption.units + b.caption.begins[i], b.caption.lengths[i]);
  y += b.lineHeight / 2;
  XSetForeground(dpy, b.gc, b.ink);
  for (size_t i = 0; i < b.body.lines && y - ascent + b.lineHeight <= b.buttonY; ++i, y += b.lineHeight)
    drawText(dpy, b.win, b.gc, b.font, kMargin, y, b.body.units + b.body.begins[i], b.body.lengths[i]);

  // The button: a raised plate (sunken while held) with "OK" in its middle.
  XSetForeground(dpy, b.gc, b.face);
  XFillRectangle(dpy, b.win, b.gc, b.buttonX, b.buttonY, static_cast<unsigned>(b.buttonW),
                 static_cast<unsigned>(b.buttonH));
  const int right = b.buttonX + b.buttonW - 1, bottom = b.buttonY + b.buttonH - 1;
  XSetForeground(dpy, b.gc, b.pressed ? b.shadow : b.light);
  XDrawLine(dpy, b.win, b.gc, b.buttonX, b.buttonY, right, b.buttonY);
  XDrawLine(dpy, b.win, b.gc, b.buttonX, b.buttonY, b.buttonX, bottom);
  XSetForeground(dpy, b.gc, b.pressed ? b.light : b.shadow);
  XDrawLine(dpy, b.win, b.gc, b.buttonX, bottom, right, bottom);
  XDrawLine(dpy, b.win, b.gc, right, b.buttonY, right, bottom);
  const unsigned ok[2] = {'O', 'K'};
  const int okWidth = textWidth(b.font, ok, 2);
  XSetForeground(dpy, b.gc, b.ink);
  drawText(dpy, b.win, b.gc, b.font, b.buttonX + (b.buttonW - okWidth) / 2,
           b.buttonY + (b.buttonH - (b.font->ascent + b.font->descent)) / 2 + b.font->ascent, ok, 2);
  XFlush(dpy);
}

// The caption as WM_NAME's Latin-1 (what the window manager shows without _NET_WM_NAME).
void setTitle(Box& b, const char* caption) {
  size_t count = 0;
  unsigned* units = decodeUtf8(caption, count);
  unsigned* shown = static_cast<unsigned*>(std::malloc((count * kMessageStandInMax + 1) * sizeof(unsigned)));
  char* latin = static_cast<char*>(std::malloc(count * kMessageStandInMax + 1));
  if (units && shown && latin) {
    count = platformDrawableMessageText(units, count, &isLatin1, nullptr, shown);
    for (size_t i = 0; i < count; ++i) latin[i] = static_cast<char>(shown[i]);
    latin[count] = 0;
    XStoreName(b.dpy, b.win, latin);
  }
  std::free(units);
  std::free(shown);
  std::free(latin);
  const Atom netName = XInternAtom(b.dpy, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(b.dpy, "UTF8_STRING", False);
  const char* text = caption ? caption : "";
  XChangeProperty(b.dpy, b.win, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(std::strlen(text)));
}

// The window the box stands over: the full-screen backdrop, else the game's top-level window.
Window ownerWindow() {
  if (unsigned long backdrop = platformBackdropWindow()) return backdrop;
  PlatformWindowHandles handles;
  return platformGetWindowHandles(handles) ? handles.wmWindow : 0;
}

// Whether w is a message box, or a window manager's frame around one (its class is on the frame's
// child).
bool isMessageBox(Display* dpy, Window w) {
  XClassHint hint{nullptr, nullptr};
  bool box = false;
  if (XGetClassHint(dpy, w, &hint)) {
    box = hint.res_class && std::strcmp(hint.res_class, kMessageWindowClass) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (box) return true;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return false;
  for (unsigned i = 0; i < count && !box; ++i) {
    if (XGetClassHint(dpy, children[i], &hint)) {
      box = hint.res_class && std::strcmp(hint.res_class, kMessageWindowClass) == 0;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return box;
}

// The box is covered: it goes back on top of the screen's windows until it is dismissed (the
// player must see what waits for an OK), unless only other message boxes lie above it (two boxes
// would take turns for ever).
void raiseWhenCovered(Box& b) {
  Display* dpy = b.dpy;
  // The box's top-level window: itself, or the window manager's frame around it.
  Window top = b.win, root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  for (;;) {
    if (!XQueryTree(dpy, top, &root, &parent, &children, &count)) return;
    if (children) XFree(children);
    children = nullptr;
    if (parent == root || parent == 0) break;
    top = parent;
  }
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return;
  bool othersAbove = false;
  bool above = false;  // the windows after ours are stacked above it
  for (unsigned i = 0; i < count && !othersAbove; ++i) {
    if (children[i] == top) {
      above = true;
      continue;
    }
    if (!above) continue;
    XWindowAttributes a;
    othersAbove = XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                  a.c_class == InputOutput && !isMessageBox(dpy, children[i]);
  }
  if (children) XFree(children);
  if (othersAbove) XRaiseWindow(dpy, b.win);
}

void closeBox(Box& b) {
  if (b.gc) XFreeGC(b.dpy, b.gc);
  if (b.win) XDestroyWindow(b.dpy, b.win);
  if (b.font) XFreeFont(b.dpy, b.font);
  release(b.caption);
  release(b.body);
  XCloseDisplay(b.dpy);
}

}  // namespace

const char* platformMessageStandIn(unsigned codePoint) {
  for (const StandIn& s : kStandIns)
    if (s.codePoint == codePoint) return s.ascii;
  return nullptr;
}

size_t platformDrawableMessageText(const unsigned* units, size_t count, MessageHasGlyph hasGlyph, void* user,
                                   unsigned* out) {
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned cp = units[i];
    if (cp < 0x80 || hasGlyph(cp, user)) {
      out[written++] = cp;
      continue;
    }
    // The stand-in only when the font draws all of it; a '?' says plainly that something is lost.
    const char* standIn = platformMessageStandIn(cp);
    bool drawable = standIn != nullptr;
    for (const char* c = standIn; drawable && *c; ++c) drawable = hasGlyph(static_cast<unsigned char>(*c), user);
    if (!drawable) {
      out[written++] = kMissingGlyph;
      continue;
    }
    for (const char* c = standIn; *c; ++c) out[written++] = static_cast<unsigned char>(*c);
  }
  return written;
}

size_t platformWrapMessageText(const unsigned* units, size_t count, int maxWidth, MessageMeasure measure,
                               MessageLine line, void* user) {
  if (count == 0) {
    line(0, 0, user);
    return 1;
  }
  size_t lines = 0;
  size_t pos = 0;
  while (pos < count) {
    size_t lineEnd = pos;  // the end of what the line shows
    size_t next = count;   // where the next line starts
    size_t word = pos;
    for (;;) {
      size_t end = word;
      while (end < count && units[end] != ' ' && units[end] != '\n') ++end;
      if (measure(units + pos, end - pos, user) <= maxWidth) {
        lineEnd = end;
        if (end >= count || units[end] == '\n') {
          next = end < count ? end + 1 : count;
          break;
        }
        word = end + 1;  // past the one space the break would leave out
        continue;
      }
      if (word > pos) {  // the word starts the next line
        next = word;
        break;
      }
      // One word wider than the line: cut it where it stops fitting (one unit at least).
      size_t cut = pos + 1;
      while (cut < end && measure(units + pos, cut + 1 - pos, user) <= maxWidth) ++cut;
      lineEnd = next = cut;
      break;
    }
    // Spaces at the end of a line are not shown.
    size_t shown = lineEnd;
    while (shown > pos && units[shown - 1] == ' ') --shown;
    line(pos, shown - pos, user);
    ++lines;
    pos = next;
  }
  return lines;
}

bool platformShowMessageWindow(int kind, const char* caption, const char* text) {
  Box b;
  b.dpy = XOpenDisplay(nullptr);
  if (!b.dpy) return false;
  Display* dpy = b.dpy;
  const int screen = DefaultScreen(dpy);
  for (const char* name : kFontNames) {
    if ((b.font = XLoadQueryFont(dpy, name)) != nullptr) break;
  }
  if (!b.font) b.font = XQueryFont(dpy, XGContextFromGC(DefaultGC(dpy, screen)));
  if (!b.font || !wrap(caption, b.font, b.caption) || !wrap(text, b.font, b.body)) {
    if (b.font) XFreeFont(dpy, b.font);
    b.font = nullptr;
    release(b.caption);
    release(b.body);
    XCloseDisplay(dpy);
    return false;
  }

  // Layout: the caption, half a line of space, the text, then the button at the bottom middle.
  b.lineHeight = b.font->ascent + b.font->descent + 3;
  b.buttonH = b.font->ascent + b.font->descent + 12;
  const int textW = b.caption.widest > b.body.widest ? b.caption.widest : b.body.widest;
  b.width = textW + 2 * kMargin < kMinBoxWidth ? kMinBoxWidth : textW + 2 * kMargin;
  const int screenW = DisplayWidth(dpy, screen), screenH = DisplayHeight(dpy, screen);
  b.height = kMargin + static_cast<int>(b.caption.lines) * b.lineHeight + b.lineHeight / 2 +
             static_cast<int>(b.body.lines) * b.lineHeight + kMargin + b.buttonH + kMargin;
  if (b.height > screenH - 2 * kMargin && screenH > 200) b.height = screenH - 2 * kMargin;  // long texts are cut
  b.buttonX = (b.width - b.buttonW) / 2;
  b.buttonY = b.height - kMargin - b.buttonH;
  const int x = screenW > b.width ? (screenW - b.width) / 2 : 0;
  const int y = screenH > b.height ? (screenH - b.height) / 2 : 0;

  const unsigned long white = WhitePixel(dpy, screen), black = BlackPixel(dpy, screen);
  b.background = colour(dpy, screen, 236, 233, 228, white);
  b.face = colour(dpy, screen, 214, 210, 204, white);
  b.light = white;
  b.shadow = colour(dpy, screen, 120, 116, 110, black);
  b.ink = black;
  b.heading = kind == kMessageBoxError         ? colour(dpy, screen, 160, 20, 20, black)
              : kind == kMessageBoxWarning     ? colour(dpy, screen, 150, 90, 0, black)
              : kind == kMessageBoxInformation ? colour(dpy, screen, 20, 60, 140, black)
                                               : black;

  XSetWindowAttributes attrs;
  attrs.background_pixel = b.background;
  attrs.event_mask =
      ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | VisibilityChangeMask;
  b.win =
      XCreateWindow(dpy, RootWindow(dpy, screen), x, y, static_cast<unsigned>(b.width), static_cast<unsigned>(b.height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attrs);
  setTitle(b, caption);
  XClassHint hint;
  hint.res_name = const_cast<char*>("tavmessagebox");
  hint.res_class = const_cast<char*>(kMessageWindowClass);
  XSetClassHint(dpy, b.win, &hint);
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    size->min_width = size->max_width = b.width;
    size->min_height = size->max_height = b.height;
    XSetWMNormalHints(dpy, b.win, size);
    XFree(size);
  }
  XWMHints* wm = XAllocWMHints();
  if (wm) {
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(dpy, b.win, wm);
    XFree(wm);
  }
  if (Window owner = ownerWindow()) XSetTransientForHint(dpy, b.win, owner);
  // Every top-level window that is mapped or restacked later is seen: it may cover the box (a
  // visibility change alone is not reported to a box that is covered already).
  XSelectInput(dpy, RootWindow(dpy, screen), SubstructureNotifyMask);
  const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(dpy, b.win, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
  // Above other windows where the window manager keeps such a state; where none does (or it
  // does not), the box raises itself when covered (raiseWhenCovered).
  const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
  const Atom stateAbove = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
  XChangeProperty(dpy, b.win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&stateAbove),
                  1);
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, b.win, &wmDelete, 1);
  b.gc = XCreateGC(dpy, b.win, 0, nullptr);
  XSetFont(dpy, b.gc, b.font->fid);
  XMapRaised(dpy, b.win);

  bool done = false;
  while (!done) {
    // The system's request to end (platform/EndSignals.h), pending or already taken by the game,
    // closes the box: the game then ends as it asks. The wait for the next event looks at it
    // every kEndSignalLookMs.
    if (platformIsEndAsked()) break;
    if (!XPending(dpy)) {
      pollfd connection = {ConnectionNumber(dpy), POLLIN, 0};
      poll(&connection, 1, kEndSignalLookMs);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    switch (ev.type) {
      case MapNotify:
        // Mapped, so viewable: the keyboard comes here (no window manager may give it). Another
        // top-level window mapped may cover the box.
        if (ev.xmap.window == b.win) XSetInputFocus(dpy, b.win, RevertToPointerRoot, CurrentTime);
        else raiseWhenCovered(b);
        break;
      case ConfigureNotify:  // a top-level window moved or restacked
        if (ev.xconfigure.window != b.win) raiseWhenCovered(b);
        break;
      case Expose:
        if (ev.xexpose.count == 0) paint(b);
        break;
      case VisibilityNotify:
        if (ev.xvisibility.state != VisibilityUnobscured) raiseWhenCovered(b);
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&ev.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape;
        break;
      }
      case ButtonPress:
        if (ev.xbutton.button == Button1 && insideButton(b, ev.xbutton.x, ev.xbutton.y)) {
          b.pressed = true;
          paint(b);
        }
        break;
      case ButtonRelease:
        if (ev.xbutton.button == Button1 && b.pressed) {
          b.pressed = false;
          done = insideButton(b, ev.xbutton.x, ev.xbutton.y);
          if (!done) paint(b);
        }
        break;
      case ClientMessage: done = static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete; break;
      case DestroyNotify:  // destroyed by another client
        if (ev.xdestroywindow.window == b.win) {
          b.win = 0;
          done = true;
        }
        break;
      default: break;
    }
  }
  closeBox(b);
  return true;
}
