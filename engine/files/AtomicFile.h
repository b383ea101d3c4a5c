#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/files/IOFile.h"

// Replaces a file the player owns (the profile) so that a full disk, a failed write or a kill in
// the middle never leaves it half written:
//   begin     removes what killed writers of path left (below), then creates a temporary file
//             of its own in path's folder and opens it for writing: a file without a name
//             where the file system allows it (O_TMPFILE), else ".<name>.<pid>.XXXXXX" (the
//             writing process's id and a new name each time, made exclusively),
//   write     appends bytes; every write is checked,
//   commit    flushes the temporary file to the disk, links an unnamed one as
//             ".<name>.<pid>.XXXXXX", closes it (checked), renames it over path and syncs the
//             folder, so that the rename itself is durable.
// A kill before the commit thus leaves nothing where the file system has unnamed files, else
// a file named with the process id: begin removes those of path whose process no longer runs
// and that the user owns (engine/files/TemporaryFile.h); a live writer's file stays.
// Until the rename the old file is untouched. Two writers of one path (two processes, or two
// objects) never share a temporary file: each renames its own complete file, and the last rename
// wins. When a step before it fails, the temporary file is
// removed, one "ERROR:" line naming the file, the step and the file it tried (the temporary file,
// or the folder when none could be made there) is logged, and the call returns false;
// every later call then fails at once. A writer destroyed without a commit abandons its file the
// same way (without a log line). A failed folder sync after the rename is logged and reported
// too, although the new file is then already in place.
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

  const TavWString& getPath() const { return m_path; }
  // The temporary file once it has a name (from begin, or from the commit's link for an unnamed
  // one); empty before.
  const TavWString& getTemporaryPath() const { return m_tempPath; }
  // The name every temporary file of path starts with: its folder, ".", its name and "."; the
  // process id, "." and six characters follow.
  static TavWString temporaryPrefix(const TavWString& path);
  // Removes the temporary files of path that killed writers left: those named with the id of a
  // process that no longer runs, and the ".<name>.XXXXXX" names of earlier versions, which are
  // removed whatever wrote them: only for a caller that knows no other game writes path (the
  // profile folder's lock). The number removed.
  static uint32_t removeLeftovers(const TavWString& path);
  // The step that failed ("open", "write", "flush", "close", "rename", "folder sync"), or null.
  const char* getFailedStep() const { return m_pFailedStep; }
  // The system's error number of that step (0 when none was given).
  int getFailedError() const { return m_iFailedError; }

private:
  // Logs the failure, abandons the temporary file and returns false.
  bool fail(const char* step, int error);

  TavWString m_path;
  TavWString m_tempPath;
  IOFile m_file;
  int m_fd;  // m_file's descriptor while it is open (m_file owns it)
  const char* m_pFailedStep;
  int m_iFailedError;
  bool m_bStarted;  // begin succeeded and nothing ended the write since
  bool m_bCommitted;
};

// Moves the file at path out of the way, to path followed by suffix, or, when a file of that name
// already exists, followed by suffix and "-2", "-3", ...: an existing file is never replaced.
// The new path in outPath. False when the file could not be moved (it then stays where it was).
bool moveFileAside(const TavWString& path, const TavWString& suffix, TavWString& outPath);
