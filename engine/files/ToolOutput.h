#pragma once
#include <cstddef>
#include <string>

// The output file of a data tool (tavtool's commands, jigsaw_cut), written so that a kill or a
// failure at any moment leaves either the old file, whole, or the new one. Every failure is
// printed as one line on stderr, "WHO: cannot write PATH: reason" (WHO: "tavtool json",
// "jigsaw_cut", ...), naming the file and the cause.
//
// The bytes go to a new temporary file in the target's folder, and commit() checks every write,
// flushes the file to disk, closes it and renames it over the target; until then the target is
// untouched, and an output that is not committed (a failure, an early return) is removed. The new
// file keeps the mode of the file it replaces (0666 less the umask for a new one).
//
// The temporary file has no name while it is written where the file system allows it
// (O_TMPFILE): a kill then leaves nothing behind. It gets a name only for the rename, linked
// as ".NAME.PID.XXXXXX" (PID the writing process, XXXXXX chosen so that no other file has it);
// where the file system has no unnamed files it is made under that name from the start (created
// exclusively, never through an existing name). Such a name left by a killed run is removed by
// the next output to the same target, once no process of that PID runs any more; a temporary
// file of a live process (another run writing the same target) is left alone. The naming and
// the clean-up are engine/files/TemporaryFile.h's, shared with the game's AtomicFileWriter.
//
// Only a regular file is ever replaced, by the rule of engine/files/OutputTarget.h, which the
// game's profile writer follows too: an output that names a FIFO, a socket, a device, a folder,
// a link to one of them, a link to nothing or a loop of links is refused before anything is made
// (toolOutputTarget), and a link to a regular file is written through, the link kept. Such a node
// put at the name while the file is written is found again just before the rename, which then
// does not happen: the same line, the node left as it is.
class ToolOutput {
public:
  ToolOutput(const std::string& who, const char* path);
  ~ToolOutput();
  ToolOutput(const ToolOutput&) = delete;
  ToolOutput& operator=(const ToolOutput&) = delete;

  // False once anything failed (reported once, when it happened).
  bool good() const { return m_error == 0; }
  bool write(const void* data, size_t size);
  // Flushes, closes and renames; false (reported) when that or an earlier step failed.
  bool commit();

private:
  bool fail(int error);
  bool fail(int error, const char* cause);

  std::string m_who;
  std::string m_shown;     // the output as the command line names it, for messages
  std::string m_path;      // the file replaced: m_shown, or the file a link there leads to
  std::string m_temp;      // the temporary file's name, once it has one
  bool m_unnamed = false;  // the temporary file is an O_TMPFILE file without a name yet
  int m_fd = -1;
  int m_error = 0;
};

// Where an output named path is written, looked at without opening anything (a FIFO would block
// the opener): path itself when it is a regular file or names nothing yet; for a symbolic link
// to a regular file, that file (the link stays and the file it leads to is replaced, as cp
// writes through a link). Anything else is refused with one line, "WHO: cannot write PATH:
// reason" ("a FIFO, not a regular file", "a socket, ...", "a device, ...", "Is a directory", "a
// link to nothing" for a link that leads nowhere, the system's reason for one that cannot be
// followed), and false: the node is never replaced by a file.
bool toolOutputTarget(const std::string& who, const char* path, std::string& target);

// The test hooks of the tools' outputs, from the environment (a tool's main calls this first).
// A hook that changes what is written acts only inside the folder its test names, so that no
// environment can make a tool harm a file anywhere else:
//   TAV_TEST_FIFO_AT_RENAME=FOLDER
//       FOLDER an absolute path of a folder (any other value turns nothing on). The first output
//       directly in FOLDER (the file a rename would replace, after a link) whose commit comes to
//       its last check before the rename (after its last write) finds a FIFO put at its name, in
//       place of whatever stood there: the run shows what that check does with a node put there
//       meanwhile. Outputs elsewhere are written as without the hook. The folder is a TestFolder
//       (engine/files/TestFolder.h), as the game's test switches' folder is.
// program names the tool in the hook's own failure line.
void installToolTestHooksFromEnvironment(const char* program);
