#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/math/MD5.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// Prints "DIGEST  FILE" per file, the digest in the engine's upper-case form. A file that
// cannot be read, and a name that is no regular file (a folder, a FIFO, a device), is reported
// on stderr at once and the others are still hashed; the exit code is then 1.
static int runMd5(int argc, char** argv) {
  if (argc < 2) return tavtoolUsage(argv[0]);
  int status = 0;
  static unsigned char buffer[1 << 16];
  for (int i = 1; i < argc; ++i) {
    if (!tavtoolIsRegularInput("md5", argv[i])) {
      status = 1;
      continue;
    }
    // Opened without blocking and looked at again: the name may have been given to a FIFO since.
    const int fd = ::open(argv[i], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "tavtool md5: cannot open %s: %s\n", argv[i], std::strerror(errno));
      status = 1;
      continue;
    }
    struct stat st;
    const char* cause = ::fstat(fd, &st) != 0 ? std::strerror(errno) : tavtoolNotRegularCause(st.st_mode);
    TavMD5 md5;
    int error = 0;
    while (!cause && !error) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        md5.update(buffer, static_cast<size_t>(got));
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
      }
    }
    ::close(fd);
    if (cause || error) {
      std::fprintf(stderr, "tavtool md5: cannot read %s: %s\n", argv[i], cause ? cause : std::strerror(error));
      status = 1;
      continue;
    }
    unsigned char digest[TavMD5::kDigestSize];
    char hex[TavMD5::kHexSize];
    md5.final(digest);
    TavMD5::toHexString(digest, hex);
    std::printf("%s  %s\n", hex, argv[i]);
  }
  return status;
}

TAVTOOL_COMMAND(md5, "md5 FILE...  print each file's MD5 digest (upper-case hexadecimal)", runMd5);
