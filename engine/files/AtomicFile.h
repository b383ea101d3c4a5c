#pragma once
#include <cstddef>

#include "engine/core/text/TavWString.h"
#include "engine/files/IOFile.h"

// Replaces a file the player owns (the profile) so that a full disk, a failed write or a kill in
// the middle never leaves it half written:
//   begin     opens "<path>.tmp" in the same folder for writing (created or truncated),
//   write     appends bytes; every write is checked,
//   commit    flushes the temporary file to the disk, closes it (checked), renames it over
//             path and syncs the folder, so that the rename itself is durable.
// Until the rename the old file is untouched. When a step before it fails, the temporary file is
// removed, one "ERROR:" line naming the file and the step is logged, and the call returns false;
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
  const TavWString& getTemporaryPath() const { return m_tempPath; }
  // The step that failed ("open", "write", "flush", "close", "rename", "folder sync"), or null.
  const char* getFailedStep() const { return m_pFailedStep; }

private:
  // Logs the failure, abandons the temporary file and returns false.
  bool fail(const char* step, int error);

  TavWString m_path;
  TavWString m_tempPath;
  IOFile m_file;
  const char* m_pFailedStep;
  bool m_bStarted;    // begin succeeded and nothing ended the write since
  bool m_bCommitted;
};
