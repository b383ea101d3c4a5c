#pragma once
#include <cstddef>

// The log's lines on their way out (platform/Output.h's channels), and the one place that tells
// error lines apart: when a line's text (from textStart on, past a located line's
// "file(line) : ") begins with "ERROR:", the line goes out on stderr once, whatever the debug
// switch says (without its "file(line) : " unless the switch asks for debugger output, which the
// source position belongs to); any other line as platformDebugOutput. The plain log's copy on
// standard output is the caller's, the same for every line (platformStdOutput right after, on the
// same thread); where standard output and error are one file (a terminal, or one file for both),
// that copy of an error line put on stderr whole is left out of the file, so that it is read once.
void platformLogOutput(const char* line, size_t textStart);
