#pragma once
#include <cstddef>

// The message box on the player's desktop: a plain Xlib window with the caption as its title and
// as a heading, the text word-wrapped below it and one "OK" button. It is transient for the game's
// window (or the full-screen backdrop) when there is one, and centred on the screen. It stays
// above the other windows until it is dismissed: it asks the window manager for that
// (_NET_WM_STATE_ABOVE), and raises itself whenever another top-level window is mapped or
// restacked above it or its visibility drops (a game that starts beside it, with no window
// manager or one that ignores the state), unless only other message boxes lie above it.
//
// platformShowMessageWindow blocks until the player presses OK (a click released on the button),
// Enter or Escape, or closes the window (WM_DELETE_WINDOW), or the system has asked the game to
// end (an end signal, platform/EndSignals.h, come before the box or while it shows, taken by the
// game or not: left for the game to act on). It opens a connection of its own to
// the X server, so it may be called from any thread, before SDL has a window and while the game's
// connection is in use (an assertion on the main thread). It allocates only through malloc, never
// from the engine heaps. Text is UTF-8. A character the font has no glyph for (the server's
// "fixed" may be its Latin-1 form only, as on Xvfb) is drawn as its plain ASCII stand-in
// (platformMessageStandIn: "\"" for the German quotes, "..." for the ellipsis), else as '?';
// whether the glyph is there is asked of the font itself (its character range and metrics).
// The title the window manager reads as Latin-1 (WM_NAME) gets the same stand-ins.
// False, with nothing shown, when no X display can be opened (no DISPLAY, or the server refuses).
bool platformShowMessageWindow(int kind, const char* caption, const char* text);

// The window's class (WM_CLASS res_class), by which a test may find it.
extern const char* const kMessageWindowClass;

// Word wrap of the text's code points into lines no wider than maxWidth, as measure reports the
// width of a run of code points. Breaks go at
// spaces (which the lines leave out) and at "\n"; a word wider than maxWidth alone is cut where it
// no longer fits. Calls line(begin, count, user) for each line in order (an empty text: one empty
// line). Returns the number of lines.
using MessageMeasure = int (*)(const unsigned* units, size_t count, void* user);
using MessageLine = void (*)(size_t begin, size_t count, void* user);
size_t platformWrapMessageText(const unsigned* units, size_t count, int maxWidth, MessageMeasure measure,
                               MessageLine line, void* user);

// The plain ASCII stand-in drawn for a character the box's font has no glyph for: "\"" for the
// double quotes U+201C..U+201F, "'" for the single ones U+2018..U+201B, "-" for the dashes, "..."
// for the ellipsis U+2026, "ae" for U+00E4, "ss" for U+00DF, ...; null when there is none. At most
// kMessageStandInMax characters.
constexpr size_t kMessageStandInMax = 4;
const char* platformMessageStandIn(unsigned codePoint);

// The code points of a text as a font can draw them: each code point outside ASCII that
// hasGlyph denies becomes its stand-in when the font has every character of it, else '?'.
// ASCII, line feeds included, stays as it is. out has room for count * kMessageStandInMax code
// points; returns the number written.
using MessageHasGlyph = bool (*)(unsigned codePoint, void* user);
size_t platformDrawableMessageText(const unsigned* units, size_t count, MessageHasGlyph hasGlyph, void* user,
                                   unsigned* out);
