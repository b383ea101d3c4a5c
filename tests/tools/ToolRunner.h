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
