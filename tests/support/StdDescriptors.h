#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"

// What reaches the real stdout and stderr (file descriptors 1 and 2) while it lives, or until
// restore: each goes to a file of its own, read back with out() and err().
class StdDescriptors {
public:
  StdDescriptors() {
    std::fflush(stdout);
    for (int fd : {1, 2}) {
      m_saved[fd - 1] = dup(fd);
      int file = open(m_tmp.file(std::to_string(fd)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(file, fd);
      close(file);
    }
  }
  ~StdDescriptors() { restore(); }
  StdDescriptors(const StdDescriptors&) = delete;
  StdDescriptors& operator=(const StdDescriptors&) = delete;
  void restore() {
    std::fflush(stdout);
    for (int fd : {1, 2}) {
      if (m_saved[fd - 1] < 0) continue;
      dup2(m_saved[fd - 1], fd);
      close(m_saved[fd - 1]);
      m_saved[fd - 1] = -1;
    }
  }
  std::string out() const { return m_tmp.read("1"); }
  std::string err() const { return m_tmp.read("2"); }

private:
  TempDir m_tmp;
  int m_saved[2] = {-1, -1};
};
