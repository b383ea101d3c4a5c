/*
 * Decides from a node's mode whether an output may be put at a name by a rename, and puts refusals
 * into words. findOutputTarget is the first look: it follows links and settles the path to
 * replace. isReplaceableByRename is the second look, just before the rename, and follows none.
 * Both turn a mode into an OutputNode through nodeOfMode, which the two wording tables then
 * translate.
 */
#include "engine/files/OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Atomic, so the hook can be set on one thread while another is inside the check.
std::atomic<RenameCheckHook> g_renameCheckHook{nullptr};

// The link case can come only from an lstat mode, since stat reports the node at the end of the
// links.
OutputNode nodeOfMode(unsigned mode) {
  if (S_ISREG(mode)) return OutputNode::kRegularFile;
  if (S_ISDIR(mode)) return OutputNode::kFolder;
  if (S_ISFIFO(mode)) return OutputNode::kFifo;
  if (S_ISSOCK(mode)) return OutputNode::kSocket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return OutputNode::kDevice;
  if (S_ISLNK(mode)) return OutputNode::kLink;
  return OutputNode::kOther;
}

// Null means the output may be written, so callers can use the result as the test for a refusal.
const char* describeNode(OutputNode node) {
  switch (node) {
    case OutputNode::kNothing:
    case OutputNode::kRegularFile: return nullptr;
    case OutputNode::kFolder: return std::strerror(EISDIR);
    case OutputNode::kFifo: return "a FIFO, not a regular file";
    case OutputNode::kSocket: return "a socket, not a regular file";
    case OutputNode::kDevice: return "a device, not a regular file";
    case OutputNode::kLink: return "a link, not a regular file";
    case OutputNode::kOther: return "not a regular file";
    case OutputNode::kLinkToNothing: return "a link to nothing";
    case OutputNode::kLinkUnfollowable: return "a link that cannot be followed";
  }
  return "not a regular file";
}

const char* nodeNoun(OutputNode node) {
  switch (node) {
    case OutputNode::kNothing: return "nothing";
    case OutputNode::kRegularFile: return "a regular file";
    case OutputNode::kFolder: return "a folder";
    case OutputNode::kFifo: return "a FIFO";
    case OutputNode::kSocket: return "a socket";
    case OutputNode::kDevice: return "a device";
    case OutputNode::kLink: return "a link";
    case OutputNode::kOther: return "a node of another kind";
    case OutputNode::kLinkToNothing: return "a link to nothing";
    case OutputNode::kLinkUnfollowable: return "a link that cannot be followed";
  }
  return "a node of another kind";
}

// The absolute name, its folder without links, that the links from name end at when the last of
// them names nothing; empty when the chain cannot be followed to such a name.
std::string endOfDanglingLinks(const std::string& name) {
  // As many links as the system itself follows before it gives up with ELOOP.
  constexpr int kMaxLinks = 40;
  std::string at = name;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    char text[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink(at.c_str(), text, sizeof text - 1);
    if (length < 0) return std::string();
    std::string next(text, static_cast<size_t>(length));
    if (next.empty()) return std::string();
    // A relative link text counts from the folder of the link that holds it: "out/a" holding
    // "../b" gives "out/../b".
    if (next[0] != '/') {
      const size_t slash = at.rfind('/');
      next = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + next;
    }
    struct stat st;
    if (::lstat(next.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return std::string();
      at = next;
      continue;
    }
    // ENOENT also comes when a folder on the way is missing; realpath on the folder below sorts
    // that case out and gives an empty result.
    if (errno != ENOENT) return std::string();
    const size_t slash = next.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : next.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? next : next.substr(slash + 1);
    // These endings name a folder, not a file that could be made: "x/" leaves an empty leaf.
    if (leaf.empty() || leaf == "." || leaf == "..") return std::string();
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved)) return std::string();
    const std::string base = resolved;
    // The root already ends in a slash, so "/b" comes out as "/b" and not "//b".
    return (base == "/" ? base : base + "/") + leaf;
  }
  return std::string();
}

}  // namespace

OutputTarget findOutputTarget(const std::string& name) {
  OutputTarget target;
  target.path = name;
  struct stat st;
  // Nothing there yet, or a folder on the way that cannot be looked into: the write itself says
  // why it fails.
  if (::lstat(name.c_str(), &st) != 0) return target;
  if (!S_ISLNK(st.st_mode)) {
    target.node = nodeOfMode(st.st_mode);
    return target;
  }
  target.throughLink = true;
  struct stat end;
  if (::stat(name.c_str(), &end) != 0) {
    // errno is saved before endOfDanglingLinks runs, whose own system calls can overwrite it.
    target.error = errno;
    target.node = errno == ENOENT ? OutputNode::kLinkToNothing : OutputNode::kLinkUnfollowable;
    if (target.node == OutputNode::kLinkToNothing) target.linkEnd = endOfDanglingLinks(name);
    return target;
  }
  target.node = nodeOfMode(end.st_mode);
  if (target.node != OutputNode::kRegularFile) return target;
  // Written beside the file the links lead to, so that the rename replaces that file.
  char resolved[PATH_MAX];
  // The links can change between stat and realpath, so a failure here is still reported as a link
  // that cannot be followed.
  if (!::realpath(name.c_str(), resolved)) {
    target.error = errno;
    target.node = OutputNode::kLinkUnfollowable;
    return target;
  }
  target.path = resolved;
  return target;
}

const char* describeOutputTarget(const OutputTarget& target) {
  if (target.node == OutputNode::kLinkUnfollowable && target.error) return std::strerror(target.error);
  return describeNode(target.node);
}

const char* describeNodeMode(unsigned mode) { return describeNode(nodeOfMode(mode)); }

std::string nameOutputNode(const OutputTarget& target) {
  std::string name = nodeNoun(target.node);
  // The nouns for the two broken-link kinds already speak of a link, so only the others get the
  // prefix: a FIFO behind a link becomes "a link to a FIFO".
  if (target.node == OutputNode::kLinkUnfollowable && target.error) {
    name += std::string(" (") + std::strerror(target.error) + ")";
  } else if (target.throughLink && target.node != OutputNode::kLinkToNothing &&
             target.node != OutputNode::kLinkUnfollowable) {
    name = "a link to " + name;
  }
  return name;
}

bool isReplaceableByRename(const std::string& path, OutputTarget* now) {
  // Loaded once into a local, so a hook removed meanwhile cannot turn into a null call.
  if (RenameCheckHook hook = g_renameCheckHook.load()) hook(path);
  OutputTarget there;
  there.path = path;
  struct stat st;
  // With lstat even a link to a regular file is refused, so the path passed in should be the
  // resolved one from findOutputTarget.
  if (::lstat(path.c_str(), &st) == 0) there.node = nodeOfMode(st.st_mode);
  if (now) *now = there;
  return there.isWritable();
}

void setRenameCheckHook(RenameCheckHook hook) { g_renameCheckHook.store(hook); }
