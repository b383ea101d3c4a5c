#pragma once
// Decoding a picture in a child process, so that a reader that crashes fails only its case and
// one that never ends fails it at a deadline.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/texture/GxTexture.h"
#include "tests/support/LogCapture.h"

// What a decode in a child process gave: "texture W x H", or "null" and the log lines; what the
// process wrote to stderr meanwhile; or that the child crashed (its status) or did not end by
// the deadline.
struct ChildDecode {
  bool ended = false;  // false: killed at the deadline
  int status = 0;
  std::string report;
  std::string standardError;
};

// Decodes the file as the game does (by its extension) in a child process.
inline ChildDecode decodeInChild(const std::vector<uint8_t>& file, const std::string& name,
                                 std::chrono::seconds deadline = std::chrono::seconds(30)) {
  static const std::string kStandardErrorMark = "\n--- stderr ---\n";
  ChildDecode result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string report;
    FILE* standardError = std::tmpfile();
    if (standardError) dup2(fileno(standardError), STDERR_FILENO);
    {
      LogCapture log;
      const std::string extension = name.substr(name.rfind('.') + 1);
      GxTexture* texture =
          decodeImageByExtension(file.data(), file.size(), TavWString(extension.c_str()), name.c_str());
      report = texture ? "texture " + std::to_string(texture->getWidth()) + " x " + std::to_string(texture->getHeight())
                       : "null\n" + log.debugger();
      delete texture;
    }
    report += kStandardErrorMark;
    if (standardError) {
      std::fflush(stderr);
      std::rewind(standardError);
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, standardError)) > 0) report.append(buffer, n);
    }
    for (size_t at = 0; at < report.size();) {
      const ssize_t n = write(fds[1], report.data() + at, report.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  const auto end = std::chrono::steady_clock::now() + deadline;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      result.ended = true;
      break;
    }
    result.report.append(buffer, size_t(n));
  }
  close(fds[0]);
  if (!result.ended) kill(pid, SIGKILL);
  waitpid(pid, &result.status, 0);
  if (WIFSIGNALED(result.status)) result.ended = result.ended && WTERMSIG(result.status) != SIGKILL;
  const size_t mark = result.report.find(kStandardErrorMark);
  if (mark != std::string::npos) {
    result.standardError = result.report.substr(mark + kStandardErrorMark.size());
    result.report.erase(mark);
  }
  return result;
}

// Whether the child ended of itself, with exit code 0 (a crash ends it by its signal, or under
// the sanitizers by their exit code); a message otherwise.
inline std::string childFault(const ChildDecode& decode) {
  if (!decode.ended) return "the decode did not end within its deadline";
  if (!WIFEXITED(decode.status) || WEXITSTATUS(decode.status) != 0) {
    return "the decode crashed (status " + std::to_string(decode.status) + ")";
  }
  return "";
}
