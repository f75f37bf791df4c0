#pragma once
// The file that a report at a host path really is, once its symbolic links
// are followed as the kernel follows them.

#include <sys/stat.h>

#include <optional>
#include <string>

namespace calloscn {

// The file that receives a report, once the links are followed.
struct ReportTarget {
  std::string path;
  std::optional<struct stat> existing;  // the file there already; nothing for a new one
};

// Follows the links from `path`. RunError at Site::writerOpen: 76 for a
// loop or an empty link, 64 for a target name too long, 75 for a link that
// another user may have planted, else as the file system answers.
ReportTarget followLinks(std::string path);

// The directory a host path lies in ("." for a bare name, "/" at the
// root), and the name after its last "/".
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace calloscn
