#include "runctl/working_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runctl/file_names.h"

namespace calloscn {

// A directory that is missing, is no directory, or cannot be read or
// entered ends the program before any file is read or written:
// "calloscn: cannot change to directory DIR: " and the system's reason,
// DIR with each control byte shown as '?'.
std::optional<int> changeToDirectories(const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    // The directory must be readable as well as enterable: a configured
    // name written in another letter case is found by listing the board's
    // directory, and an operator is better told at once than by a run that
    // misses a file later.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool changed = fd >= 0 && ::fchdir(fd) == 0;
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    if (!changed) {
      // The name comes from the command line and may hold any byte; a
      // control byte is shown as '?', as in every other line.
      std::fprintf(stderr, "calloscn: cannot change to directory %s: %s\n", hostShown(dir).c_str(),
                   std::strerror(reason));
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace calloscn
