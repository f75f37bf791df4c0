#pragma once
// The temporary files of the reports being written, created beside their
// targets for the owner alone and entered in a fixed table, from which a
// signal cleanup removes them before SIGINT, SIGTERM, SIGHUP or SIGQUIT
// ends the process. At most 16 exist at a time.

#include <string>

#include "system/run_error.h"

namespace calloscn {

// A temporary file, created and entered in the table.
struct TemporaryFile {
  int fd;
  std::string path;
  int place;  // in the table, for forgetTemporaryFile()
};

// Creates a new temporary file in `directory` under a name of
// temporary_name.h and enters it in the table; the signals are blocked
// meanwhile, so a file never exists without its name in the table.
// RunError at `site`: 67 when the table is full or no free name turns up,
// else as the file system answers.
TemporaryFile createTemporaryFile(const std::string& directory, Site site);

// Takes a temporary file out of the table once it is renamed or removed.
void forgetTemporaryFile(int place);

}  // namespace calloscn
