#pragma once
#include <cstddef>
#include <string>

#include "engine/files/ToolOutput.h"

// File input and output shared by the subcommands. Every failure is printed as one line,
// "tavtool COMMAND: cannot write|read|open PATH: reason", naming the file and the cause.

// An output file of a command, written whole beside its name and renamed over it, by the tools'
// rule (engine/files/ToolOutput.h): a link to a regular file is written through, any other node
// at the name refused, before anything is made and again just before the rename. Its lines begin
// "tavtool COMMAND:".
class AtomicOutput : public ToolOutput {
public:
  AtomicOutput(const char* command, const char* path) : ToolOutput(std::string("tavtool ") + command, path) {}
};

// The whole of data to path through an AtomicOutput; false (reported) on failure.
bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size);

// Whether a named input is a regular file (a link to one counts), looked at before it is opened:
// a FIFO would block the reader for ever and a device could give bytes without end. Otherwise one
// line, "tavtool COMMAND: cannot open PATH: reason" for a file that is not there or cannot be
// looked at, "tavtool COMMAND: cannot read PATH: Is a directory" or "...: a FIFO, not a regular
// file" (a device, a socket), and false. Every command that reads a file named on its command
// line asks this first (tavtoolReadRegularFile does).
bool tavtoolIsRegularInput(const char* command, const char* path);

// What a file of that mode is when it is not a regular file ("a FIFO, not a regular file",
// strerror(EISDIR) for a folder), or null for a regular file: the engine's describeNodeMode,
// under the name the commands use.
const char* tavtoolNotRegularCause(unsigned mode);

// Reads a whole regular file. A folder, a device or FIFO and read errors are reported as
// "tavtool COMMAND: cannot read PATH: reason" (a file that cannot be opened as "cannot open")
// and give false. The file is looked at before it is opened and opened without blocking, so a
// FIFO never stops the tool, even one put in the file's place in between.
bool tavtoolReadRegularFile(const char* command, const char* path, std::string& out);

// Whether output names the file input names (the same device and inode, however either path is
// spelled, through links too). Then it prints "tavtool COMMAND: OUTPUT is the input file INPUT;
// refusing to overwrite it" and the command ends with exit code 2: writing over its input would
// destroy what it reads. An output that does not exist yet is never the input.
bool tavtoolOutputIsInput(const char* command, const char* input, const char* output);

// Prints "tavtool COMMAND: wrote PATH (N bytes)" on standard output: what a command that writes a
// file says on success.
void tavtoolReportWritten(const char* command, const char* path, size_t bytes);

// The test hooks of the tools' outputs, from the environment (main calls this first): those of
// installToolTestHooksFromEnvironment (engine/files/ToolOutput.h), which act only inside the
// folder a test names.
void tavtoolInstallTestHooksFromEnvironment();
