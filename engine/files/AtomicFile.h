#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/files/IOFile.h"

// Replaces a file the player owns (the profile) so that a full disk, a failed write or a kill in
// the middle never leaves it half written:
//   begin     looks at what stands at path (engine/files/OutputTarget.h): nothing or a regular
//             file is replaced; a link to a regular file is written through (the file at the end
//             of the links is replaced, the link stays); anything else (a folder, a FIFO, a
//             socket, a device, a link to one, a link to nothing, a loop of links) is refused
//             there, before anything is made, and stays as it is. Then it removes what killed
//             writers of that file left (below), creates a temporary file of its own in that
//             file's folder and opens it for writing: a file without a name where the file
//             system allows it (O_TMPFILE), else ".<name>.<pid>.XXXXXX" (the writing process's
//             id and a new name each time, made exclusively),
//   write     appends bytes; every write is checked,
//   commit    flushes the temporary file to the disk, links an unnamed one as
//             ".<name>.<pid>.XXXXXX", closes it (checked), looks at the file it replaces once
//             more (anything but a regular file put there meanwhile is refused and stays),
//             renames it over that file and syncs the folder, so that the rename itself is
//             durable.
// A kill before the commit thus leaves nothing where the file system has unnamed files, else
// a file named with the process id: begin removes those of the file whose process no longer runs
// and that the user owns (engine/files/TemporaryFile.h); a live writer's file stays.
// Until the rename the old file is untouched. Two writers of one path (two processes, or two
// objects) never share a temporary file: each renames its own complete file, and the last rename
// wins. When a step fails, the temporary file is removed, one "ERROR:" line is logged, and the
// call returns false; every later call then fails at once. The line names the file, the step and
// the file it tried (the temporary file, or the folder when none could be made there), and says
// whether an old file is kept (only when one is there); a refused node is named with what it is.
// A writer destroyed without a commit abandons its file the same way (without a log line). A
// failed folder sync after the rename is logged and reported too, although the new file is then
// already in place.
class AtomicFileWriter {
public:
  explicit AtomicFileWriter(const TavWString& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool begin();
  bool write(const void* data, size_t size);
  bool commit();
  // Closes and removes the temporary file; the old file stays as it was.
  void abandon();

  // Before begin: a link at path that leads to nothing is written through when its links end at
  // end (an absolute path without links): the file a caller moved aside from behind the link
  // (moveFileAside) is made again there, and the link stays. Any other link to nothing is refused.
  void allowLinkToNothing(const TavWString& end) { m_allowedLinkEnd = end; }

  const TavWString& getPath() const { return m_path; }
  // The file the rename replaces: path, or the file a link at path leads to; empty before begin.
  const TavWString& getTargetPath() const { return m_target; }
  // The temporary file once it has a name (from begin, or from the commit's link for an unnamed
  // one); empty before.
  const TavWString& getTemporaryPath() const { return m_tempPath; }
  // The name every temporary file of path starts with: its folder, ".", its name and "."; the
  // process id, "." and six characters follow.
  static TavWString temporaryPrefix(const TavWString& path);
  // Removes the temporary files of path that killed writers left: those named with the id of a
  // process that no longer runs, and the ".<name>.XXXXXX" names of earlier versions, which are
  // removed whatever wrote them: only for a caller that knows no other game writes path (the
  // profile folder's lock). Where a link to a regular file stands at path, those beside the file
  // it leads to go the same way. The number removed.
  static uint32_t removeLeftovers(const TavWString& path);
  // The step that failed, or null: "target" (what stands at path, or at the file a link there
  // leads to, is no file the writer may replace), "open", "write", "flush", "close", "rename",
  // "folder sync".
  const char* getFailedStep() const { return m_pFailedStep; }
  // The system's error number of that step (0 when none was given).
  int getFailedError() const { return m_iFailedError; }

private:
  // Logs the failure, abandons the temporary file and returns false.
  bool fail(const char* step, int error);
  // The same for a node that may not be replaced (when says when it was seen: at the begin, or
  // just before the rename).
  bool refuse(const char* what, const char* when);

  TavWString m_path;
  TavWString m_target;  // the file the rename replaces, once begin has looked
  TavWString m_tempPath;
  TavWString m_allowedLinkEnd;  // allowLinkToNothing's end, or empty
  IOFile m_file;
  int m_fd;  // m_file's descriptor while it is open (m_file owns it)
  const char* m_pFailedStep;
  int m_iFailedError;
  bool m_bStarted;  // begin succeeded and nothing ended the write since
  bool m_bCommitted;
};

// Moves the file at path out of the way, to path followed by suffix, or, when a node of that name
// already exists, followed by suffix and "-2", "-3", ...: an existing node is never replaced.
// Where a link to a regular file stands at path, the file it leads to (through any number of
// links) is moved beside itself, under its own name and suffix, and the links stay: they then
// lead to nothing until a writer makes the file again (AtomicFileWriter::allowLinkToNothing).
// The new path in outPath; the file that was moved (path, or the file the links lead to, its
// absolute path without links) in movedPath when given. False when the file could not be moved
// (it then stays where it was).
bool moveFileAside(const TavWString& path, const TavWString& suffix, TavWString& outPath,
                   TavWString* movedPath = nullptr);
