/*
 * Finds the per-user data and cache folders from the environment and creates them, and reports the
 * working directory. Both per-user lookups go through userFolder, which builds the path in the
 * caller's buffer, strips trailing slashes, has platformCreateFolders make the missing levels, and
 * only then adds the slash the cache folder needs. A failure on the way leaves the buffer empty,
 * so no half-built path is seen.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// out = a + b (+ "/" when slash); false when it does not fit.
bool join(char* out, size_t capacity, const char* a, const char* b, bool slash) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  size_t need = la + lb + (slash ? 1 : 0) + 1;
  if (capacity == 0 || need > capacity) return false;
  std::memcpy(out, a, la);
  std::memcpy(out + la, b, lb);
  size_t n = la + lb;
  if (slash && (n == 0 || out[n - 1] != '/')) out[n++] = '/';
  out[n] = '\0';
  return true;
}

// $xdgVar when it is an absolute path, else $HOME/fallback; created with mode 0700.
bool userFolder(char* out, size_t capacity, const char* xdgVar, const char* fallback, bool slash) {
  if (capacity > 0) out[0] = '\0';
  const char* xdg = std::getenv(xdgVar);
  bool ok = false;
  if (xdg && xdg[0] == '/') {
    ok = join(out, capacity, xdg, "", false);
  } else {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') ok = join(out, capacity, home, fallback, false);
  }
  if (!ok) return false;
  // Drop trailing slashes (but keep "/" itself), then create.
  size_t n = std::strlen(out);
  while (n > 1 && out[n - 1] == '/') out[--n] = '\0';
  if (!platformCreateFolders(out)) {
    out[0] = '\0';
    return false;
  }
  if (slash) {
    // Room for n characters, the slash and the terminator: "/home/a/.cache" has 14, so it needs a
    // capacity of 16.
    if (n + 2 > capacity) {
      out[0] = '\0';
      return false;
    }
    if (out[n - 1] != '/') {
      out[n] = '/';
      out[n + 1] = '\0';
    }
  }
  return true;
}

}  // namespace

bool platformCreateFolder(const char* path) {
  if (!path || !*path) return false;
  if (::mkdir(path, 0700) == 0) return true;
  // mkdir reports EEXIST for a plain file too, hence the type check; a link to a folder passes, as
  // stat follows it.
  return errno == EEXIST && isFolder(path);
}

bool platformCreateFolders(const char* path) {
  if (!path || !*path) return false;
  size_t len = std::strlen(path);
  char* copy = static_cast<char*>(std::malloc(len + 1));
  if (!copy) return false;
  std::memcpy(copy, path, len + 1);
  bool ok = true;
  // Cuts the copy at each slash and at its end: "/a/b" creates "/a", then "/a/b". Starting at 1
  // skips the root, and the look at the previous character skips the empty part in "/a//b".
  for (size_t i = 1; i <= len && ok; ++i) {
    if (copy[i] == '/' || copy[i] == '\0') {
      char saved = copy[i];
      copy[i] = '\0';
      if (copy[i - 1] != '/') ok = platformCreateFolder(copy);
      copy[i] = saved;
    }
  }
  std::free(copy);
  return ok;
}

bool platformGetAppDataFolder(char* out, size_t capacity) {
  return userFolder(out, capacity, "XDG_DATA_HOME", "/.local/share", false);
}

bool platformGetCacheFolder(char* out, size_t capacity) {
  return userFolder(out, capacity, "XDG_CACHE_HOME", "/.cache", true);
}

bool platformGetWorkingFolder(char* out, size_t capacity) {
  if (!out || capacity == 0) return false;
  if (!::getcwd(out, capacity)) {
    out[0] = '\0';
    return false;
  }
  return true;
}
