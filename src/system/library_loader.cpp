#include "system/library_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "system/run_error.h"

namespace calloscn {

// The libraries it needs are found by name, and a relative or empty
// element of LD_LIBRARY_PATH would find them in the directory the run has
// changed to (the board's, which its other users may write), so the run
// stands in the library's own directory while the loader looks.
void* openLibrary(const char* path) {
  const std::string file(path);
  const std::string directory = file.substr(0, file.rfind('/') + 1);
  const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool moved = here >= 0 && !directory.empty() && chdir(directory.c_str()) == 0;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (moved && fchdir(here) != 0) {
    // The run cannot go on in another directory than its own, where it
    // would write the board's reports.
    static constexpr char kLine[] = "calloscn: cannot return to the board's directory after loading a library\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(kPathFileAccessError);
  }
  if (here >= 0) close(here);
  return library;
}

}  // namespace calloscn
