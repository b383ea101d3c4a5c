#pragma once
// An X server made to refuse the game: every connection it will take is opened and held, so the
// game's own attempts are refused until they are closed again.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace e2e {

// The connections to display opened until the server refused one (at most 256: a server that
// never refuses is seen by the count reaching it).
inline std::vector<Display*> holdEveryXConnection(const std::string& display) {
  constexpr size_t kMostConnections = 256;
  std::vector<Display*> held;
  while (held.size() < kMostConnections) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) break;
    held.push_back(d);
  }
  return held;
}

}  // namespace e2e
