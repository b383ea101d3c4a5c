#pragma once
#include <cstddef>

// libtiff writes every error and warning it meets to stderr by default, none naming the file: a
// damaged 1 KB TIFF made SDL_image's TIFF reader print a thousand lines ("TIFFReadEncodedStrip:
// Read error at scanline 0 ..."). While a TiffMessages lives, the messages libtiff gives on its
// thread are kept in it instead (the first one whole, the others counted), and the picture
// decoder, which opens one around SDL_image's TIFF reader, says what it kept in one line naming
// the file.
//
// libtiff keeps one error and one warning handler for the whole process; the first TiffMessages
// installs them and they stay. A message given on a thread with no TiffMessages (nothing in the
// engine calls libtiff but that reader) goes to the debugger output as one line
// "WARNING: libtiff: ...". libtiff is found through the dynamic loader: SDL_image links it
// (libtiff.so.6 on Debian 12), so the process's global scope, where SDL_image's own calls into it
// were bound, holds the one copy they reach. Its handler calls are looked up there by name, so
// nothing here needs libtiff's headers or a link of its own; a process without libtiff is left
// alone (routed() says so).
class TiffMessages {
public:
  TiffMessages();
  ~TiffMessages();
  TiffMessages(const TiffMessages&) = delete;
  TiffMessages& operator=(const TiffMessages&) = delete;

  // Whether libtiff's handlers are ours (false: libtiff is not in the process).
  bool routed() const { return m_routed; }
  size_t errors() const { return m_errors; }
  size_t warnings() const { return m_warnings; }
  // The first error, or the first warning when there was no error: "module: text", cut to fit;
  // "" when libtiff said nothing.
  const char* first() const { return m_first; }

private:
  friend struct TiffMessagesAccess;
  void keep(bool error, const char* text);

  TiffMessages* m_outer;  // the one this thread had before (kept messages go to the innermost)
  bool m_routed;
  bool m_firstIsError = false;
  size_t m_errors = 0;
  size_t m_warnings = 0;
  char m_first[256] = {};
};
