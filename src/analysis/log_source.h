#pragma once
// The caller logs a run reads, as they are named (the one of item 2, or
// those of the command line, standard input among them), and each log as
// the scan read it: a file, or one member of an archive.

#include <cstddef>
#include <cstdint>
#include <string>

namespace calloscn {

struct LogSource {
  std::string path;            // as configured or given; found as a configured path is
  bool standardInput = false;  // standard input, named "-": path is unused
};

struct LogRead {
  std::size_t source = 0;       // the LogSource it came from
  std::string file = {};        // that source's path; empty for standard input
  std::string member = {};      // the archive member, as the archive names it; empty for none
  bool standardInput = false;
  bool memberIsArchive = false;  // an archive inside the archive: not opened, nothing read
  bool decoded = false;          // read from a decoder: compressed, archived, or a pipe
  std::int64_t entriesRead = 0;  // caller entries read from it

  // As a line or the screen names it: "CALLERS.LOG", "OLD.ZIP(CALLERS.LOG)",
  // "standard input", "standard input(CALLERS.LOG)".
  std::string name() const {
    std::string text = standardInput ? std::string("standard input") : file;
    if (!member.empty()) text += "(" + member + ")";
    return text;
  }
};

}  // namespace calloscn
