#pragma once
#include <cstdint>
#include <string>

// What may stand at the name of a file that is written whole beside it and then renamed over it:
// the rule the engine's AtomicFileWriter (the profile) and every tavtool output share. Paths are
// native. Nothing here opens the node (opening a FIFO would block): it is looked at with lstat,
// a link with stat and realpath.
//
//   | at the name                          | the output                                          |
//   |--------------------------------------|-----------------------------------------------------|
//   | nothing                              | is made there                                       |
//   | a regular file                       | replaces it                                         |
//   | a link to a regular file (through    | replaces the file at the end of the links, its      |
//   | any number of links)                 | temporary file beside that file; the links stay     |
//   | a folder, a FIFO, a socket, a device | is refused before anything is made; the node stays  |
//   | or a link to one of them, a link to  | as it is                                            |
//   | nothing, a loop of links             |                                                     |
//
// Just before the rename the file it replaces is looked at once more (isReplaceableByRename):
// anything but a regular file put there while the output was written is refused then, and stays.
// The texture cache, which never writes through a link, asks only that second question.

// What stands at a name, or at the end of the links there.
enum class OutputNode : uint8_t {
  kNothing,           // no file of that name yet
  kRegularFile,       // a regular file
  kFolder,            // a folder
  kFifo,              // a named pipe
  kSocket,            // a socket
  kDevice,            // a character or block device
  kLink,              // a link, where no link is followed (the check before the rename)
  kOther,             // any other kind of node
  kLinkToNothing,     // a link whose end names nothing
  kLinkUnfollowable,  // a loop of links, or a link that cannot be followed (error says why)
};

// Where an output named at a name is written.
struct OutputTarget {
  OutputNode node = OutputNode::kNothing;  // what stands there (for a link, at its end)
  bool throughLink = false;                // a link stands at the name itself
  int error = 0;                           // why a link cannot be followed (ELOOP, ...)
  std::string path;                        // the file the rename replaces
  // For a link to nothing: the name its links end at (its folder without links), where a file
  // would stand; empty when that folder cannot be found.
  std::string linkEnd;
  // Whether the output may be written: nothing or a regular file is there.
  bool isWritable() const { return node == OutputNode::kNothing || node == OutputNode::kRegularFile; }
};

// Looks at what stands at name: path is name itself, or for a link to a regular file the file at
// the end of the links (its absolute path without links); a refused node keeps path at name.
OutputTarget findOutputTarget(const std::string& name);

// What a refused target is, in the words of the tools' lines: "a FIFO, not a regular file", "a
// socket, ...", "a device, ...", "Is a directory", "a link, not a regular file", "not a regular
// file", "a link to nothing", or the system's reason a link cannot be followed ("Too many levels
// of symbolic links"); null for a writable one.
const char* describeOutputTarget(const OutputTarget& target);
// The same for a node's mode (from stat or lstat); null for a regular file.
const char* describeNodeMode(unsigned mode);
// What stands there, in the words of the engine's log lines: "a folder", "a FIFO", "a socket", "a
// device", "a link", "a node of another kind", "a link to " and one of these, "a link to
// nothing", "a link that cannot be followed (" and the system's reason ")"; "a regular file"
// and "nothing" for the writable ones.
std::string nameOutputNode(const OutputTarget& target);

// Just before a rename over path: whether it would replace only a regular file (nothing is there,
// or a regular file is). A FIFO, a socket, a device, a folder or a link there is never replaced
// (the rename would put the file in place of the node itself). Looked at with lstat; nothing is
// opened. When it is not, now (when given) says what stands there. The test hook runs first.
bool isReplaceableByRename(const std::string& path, OutputTarget* now = nullptr);

// Test seam: called with the path at the start of every isReplaceableByRename, that is between
// an output's last write and its rename, so that a test can put a node there at that moment.
// Null removes it.
using RenameCheckHook = void (*)(const std::string& path);
void setRenameCheckHook(RenameCheckHook hook);
