#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

// Temporary files written beside a target and renamed over it, shared by the engine's atomic
// writer and the tools' outputs. Paths here are native ("/" separated); a folder is never empty
// ("." for the working folder).
//
// Where the file system allows it the file has no name while it is written (O_TMPFILE), so a
// kill leaves nothing behind; it gets one only for the rename. Its name, and the name of a file
// made where there are no unnamed files, is ".NAME.PID.XXXXXX" in the target's folder: NAME the
// target's, PID the writing process, XXXXXX chosen so that no other file has the name. Such a
// name left by a killed process is recognised by the PID and removed by a later write.

// The folder part of a native path without its last "/" ("." for a bare name, "/" for the root),
// and the name after it.
std::string temporaryFolderOf(const std::string& path);
std::string temporaryBaseOf(const std::string& path);

// A file without a name in folder, open for writing (mode 0600); -1 with errno set when it cannot
// be made.
int openUnnamedFile(const std::string& folder);
// Whether an openUnnamedFile failure with this error means the file system has no unnamed files
// (a named file is then the way), rather than a real failure.
bool isUnnamedFileUnsupported(int error);

// A new file ".BASE.PID.XXXXXX" in folder, made exclusively (mode 0600) and open for writing; its
// path in outPath. -1 with errno set on failure.
int createProcessNamedFile(const std::string& folder, const std::string& base, std::string& outPath);

// Gives the unnamed file fd (from openUnnamedFile) a name ".BASE.PID.XXXXXX" in folder; its path
// in outPath. Returns 0, or the error.
int linkUnnamedFile(int fd, const std::string& folder, const std::string& base, std::string& outPath);

// When name is ".BASE.PID.XXXXXX" (any six characters), the PID; else 0.
pid_t temporaryNameProcess(const std::string& name, const std::string& base);

// Removes the files ".BASE.PID.XXXXXX" in folder that this user owns, that are regular files
// and whose process no longer runs (kill(PID, 0) fails with ESRCH); a file of a live process,
// of another user and every other name stay. The number removed.
uint32_t removeStaleTemporaryFiles(const std::string& folder, const std::string& base);
