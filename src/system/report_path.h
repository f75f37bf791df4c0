#pragma once
// The file that a report at a host path really is: a symbolic link is
// followed to its target, as the kernel would follow it, so the operator's
// link stays in place and the file it points to receives the new report;
// a link that another user may have planted is refused, as the kernel
// refuses it.

#include <sys/stat.h>

#include <optional>
#include <string>

namespace calloscn {

// The file that receives a report, once the links are followed.
struct ReportTarget {
  std::string path;
  std::optional<struct stat> existing;  // the file there already; nothing for a new one
};

// Follows the links from `path`, at most as many as the kernel follows.
// RunError at Site::writerOpen: 76 for a loop or an empty link, 64 for a
// target name too long, 75 (EACCES) for a link in a sticky directory that
// anyone may write to (such as /tmp) owned neither by the directory's owner
// nor by the running user; a failing lstat, stat or readlink as the file
// system answers.
ReportTarget followLinks(std::string path);

// The directory a host path lies in ("." for a bare name, "/" at the
// root), and the name after its last "/".
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace calloscn
