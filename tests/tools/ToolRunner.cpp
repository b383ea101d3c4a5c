/*
 * Starts the tool as a child process with stdin from /dev/null and its output sent to files in a
 * temporary folder, waits for it to end, then reads the files back. With files instead of pipes,
 * the child cannot block on a full pipe while the parent waits. The plain overload uses
 * posix_spawn; the one with limits forks, since the limits and the user have to be set in the
 * child before execve.
 */
#include "tests/tools/ToolRunner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {
constexpr uid_t kNobody = 65534;  // the user and group "nobody"
}  // namespace

ToolResult runTavtool(const std::vector<std::string>& args) {
  TempDir dir;
  std::string outPath = dir.file("out"), errPath = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  std::string program = TAVTOOL_PATH;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ToolResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is folded into the exit code: SIGKILL, 9, gives 137. When the spawn fails,
    // exitCode keeps its -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

ToolResult runTavtool(const std::vector<std::string>& args, const ToolLimits& limits) {
  TempDir dir;
  std::string outPath = dir.file("out"), errPath = dir.file("err");
  std::vector<char*> argv;
  std::string program = TAVTOOL_PATH;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ToolResult result;
  // The output files are opened here, before the limit applies to the child.
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Opened with the parent's rights, as the child may become a user who cannot enter the folder.
  // O_CLOEXEC closes these descriptors at execve, while the dup2 copies on 0, 1 and 2 stay open.
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.fileSizeBytes >= 0) {
      // A write past the limit then fails with EFBIG, or (asked for) kills the process in the
      // middle of its write, without a core file.
      signal(SIGXFSZ, limits.killedPastFileSize ? SIG_DFL : SIG_IGN);
      struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(limits.fileSizeBytes);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A pending alarm survives execve, so it goes on counting while the tool runs.
    if (limits.seconds) alarm(limits.seconds);
    // The groups change first, because after setuid the process no longer has the right to change
    // them. If a step fails, the child exits with 126 and the tool never runs as root.
    if (limits.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    execve(program.c_str(), argv.data(), environ);
    // Reached only when execve fails; _exit skips the exit handlers and stdio buffers inherited
    // from the test program.
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::ifstream outFile(outPath, std::ios::binary), errFile(errPath, std::ios::binary);
  std::stringstream o, e;
  o << outFile.rdbuf();
  e << errFile.rdbuf();
  result.out = o.str();
  result.err = e.str();
  return result;
}
