#pragma once
#include <cstddef>

// Text output channels of the engine: the debugger output, standard output and the message box.
// A Windows program's debugger output is seen only under a debugger; here it reaches stderr only
// when the environment asks for it (TAV_DEBUG_OUTPUT set to anything but "" or "0"), so a plain
// run shows the plain log lines on standard output and nothing else. None of these allocate from
// the engine heaps and none use iostreams, so the heap manager and the assertion channel can
// report through them.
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

// Whether debugger output is copied to stderr. Read from TAV_DEBUG_OUTPUT at the first write;
// setting it replaces what the environment said.
void platformSetDebugOutputEcho(bool echo);
bool platformIsDebugOutputEcho();

// Debugger output that the player must see: the last words of a process that is about to end (a
// halt, a failed allocation) and the located error lines of the log channel. The sink sees them
// as debugger output, and they reach stderr whether debugger output was asked for or not (unless
// muted).
void platformErrorOutput(const char* text);

// Message box kinds; any other value shows as plain.
enum MessageBoxKind : int {
  kMessageBoxInformation = 0,
  kMessageBoxWarning = 1,
  kMessageBoxError = 2,
  kMessageBoxPlain = 3,
};
// The caption, kind and text go to stderr (unless muted). Then, while a capture sink is
// installed, to the sink alone ("caption\ntext" on the message-box channel: the sink stands for
// the player); otherwise a window on the desktop shows them (platform/MessageWindow.h) and the
// call blocks until the player dismisses it. With no X display, stderr alone has them; and once
// an end signal has come (platformIsEndAsked, platform/EndSignals.h) no window opens: the game is
// on its way out and nothing may wait for the player.
void platformMessageBox(int type, const char* caption, const char* text);
