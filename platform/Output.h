#pragma once
#include <cstddef>

// Text output channels of the engine: the debugger output (stderr on Linux), standard output
// and the message box. None of these allocate from the engine heaps and none use iostreams,
// so the heap manager and the assertion channel can report through them.
enum class OutputChannel { Debugger = 0, StdOut = 1, MessageBox = 2 };

// A capture sink sees every text written to every channel (tests install one).
// It is called on the writing thread; it must not write to the channels itself.
using OutputSink = void (*)(OutputChannel channel, const char* text, size_t length, void* user);
void platformSetOutputSink(OutputSink sink, void* user);
// The sink in place (null when none), so a nested capture can put it back.
OutputSink platformGetOutputSink(void** user);

// While muted, stderr and stdout receive nothing; the sink still does (quiet tests).
void platformSetOutputMuted(bool muted);
bool platformIsOutputMuted();

void platformDebugOutput(const char* text);
void platformStdOutput(const char* text);

// Message box kinds; any other value shows as plain.
enum MessageBoxKind : int {
  kMessageBoxInformation = 0,
  kMessageBoxWarning = 1,
  kMessageBoxError = 2,
  kMessageBoxPlain = 3,
};
// Never blocks: the caption, kind and text go to stderr and to the sink.
void platformMessageBox(int type, const char* caption, const char* text);
