#pragma once
// Caller logs compressed and archived by the system's own tools (gzip,
// bzip2, xz, zstd, zip), as a sysop's rotation or archive makes them.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/board.h"

namespace calloscn::testing {

// The bytes that `command` (a shell command reading standard input and
// writing standard output, such as "gzip -c") makes of bytes.
inline std::string compressedWith(const std::string& command, const std::string& bytes) {
  ScratchDir work;
  work.write("in", bytes);
  const std::string line = command + " < '" + (work / "in") + "' > '" + (work / "out") + "'";
  if (std::system(line.c_str()) != 0) return {};
  return work.read("out");
}

// A ZIP archive of the named files, in the order given, deflated.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  ScratchDir work;
  std::string names;
  for (const auto& [name, bytes] : members) {
    work.write(name, bytes);
    names += " '" + name + "'";
  }
  const std::string line = "cd '" + work.path() + "' && zip -q -X out.zip" + names;
  if (std::system(line.c_str()) != 0) return {};
  return work.read("out.zip");
}

}  // namespace calloscn::testing
