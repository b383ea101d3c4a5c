/*
 * Remembers a folder by device and inode and tells whether a path names an entry directly in it.
 * holds() gives false until name() has succeeded, and a failed name() also drops the folder named
 * before.
 */
#include "engine/files/TestFolder.h"

#include <cerrno>
#include <cstring>

bool TestFolder::name(const char* value, const char** why) {
  const char* reason = nullptr;
  m_named = false;
  if (!value || !*value) {
    reason = "not set";
  } else if (value[0] != '/') {
    reason = "not an absolute path";
  } else if (::stat(value, &m_folder) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISDIR(m_folder.st_mode)) {
    reason = "not a folder";
  } else {
    m_named = true;
  }
  if (why) *why = reason;
  return m_named;
}

bool TestFolder::holds(const std::string& path) const {
  if (!m_named) return false;
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  // A bare "a" lies in "." and "/a" in "/"; stat follows links, so another spelling of the folder
  // still matches.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && st.st_dev == m_folder.st_dev && st.st_ino == m_folder.st_ino;
}
