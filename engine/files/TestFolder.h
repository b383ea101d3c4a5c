#pragma once
#include <sys/stat.h>

#include <string>

// The folder a test names for the files its hooks write (the game's TAV_TEST_FOLDER, the tools'
// TAV_TEST_FIFO_AT_RENAME). A hook that changes what is written acts only on an entry directly in
// that folder, so that no environment a player or a data maker runs with can make a program
// harm a file its test did not make. The folder is known by its device and inode, taken when it
// is named: a path is inside it however either is spelled (".." steps, links to the folder, a
// relative path from the working folder).
class TestFolder {
public:
  // Names the folder: value must be the absolute path of an existing folder. On false nothing is
  // named and why says what is wrong with value ("not set", "not an absolute path", the
  // system's reason, "not a folder").
  bool name(const char* value, const char** why = nullptr);
  bool isNamed() const { return m_named; }
  // Whether path names an entry directly in the folder: its last part neither empty, "." nor
  // "..", and the folder holding it the named one. False when no folder is named.
  bool holds(const std::string& path) const;

private:
  struct stat m_folder = {};
  bool m_named = false;
};
