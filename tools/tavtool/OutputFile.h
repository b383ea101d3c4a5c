#pragma once
#include <cstddef>
#include <string>

// File input and output shared by the subcommands.

// Writes size bytes to path so that path is either the old file, whole, or the new one: the
// bytes go to a new temporary file in the same folder (created exclusively, never through an
// existing name), every write and the close are checked, and the temporary file is renamed over
// path at the end. On any failure the temporary file is removed, the reason is printed as
// "tavtool COMMAND: cannot write PATH: reason" and false comes back. The new file keeps the mode
// of the file it replaces (0666 less the umask for a new one).
bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size);

// Reads a whole regular file. A folder, a device or FIFO and read errors are reported as
// "tavtool COMMAND: cannot read PATH: reason" (a file that cannot be opened as "cannot open")
// and give false. The file is opened without
// blocking, so a FIFO never stops the tool.
bool tavtoolReadRegularFile(const char* command, const char* path, std::string& out);
