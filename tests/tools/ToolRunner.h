#pragma once
#include <string>
#include <vector>

// Runs tavtool with the given arguments (no shell) and collects what it printed.
struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

ToolResult runTavtool(const std::vector<std::string>& args);

// Limits the run is started under.
struct ToolLimits {
  long fileSizeBytes = -1;  // RLIMIT_FSIZE (a full disk: writes past it fail with EFBIG); -1: none
  bool killedPastFileSize = false;  // a write past fileSizeBytes kills the process (SIGXFSZ) instead
  unsigned seconds = 0;     // killed by SIGALRM after this long (exit code 128 + 14); 0: none
  // Run as the user and group "nobody" (65534) when the test runs as root, which reads and
  // writes everything: for the cases of a file the tool may not read. The files the run needs
  // must be open to that user.
  bool unprivileged = false;
};
ToolResult runTavtool(const std::vector<std::string>& args, const ToolLimits& limits);
