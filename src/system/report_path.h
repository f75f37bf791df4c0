#pragma once
// The file that a report at a host path really is, once every link on the
// path is followed as the kernel follows it, and who besides root could
// change where the path leads.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace calloscn {

// One who may change where a report's path leads: the owner of a directory
// or link on it, or a group or anyone that may write a directory on it
// without the sticky bit.
struct PathController {
  enum class Kind { user, group, anyone };
  Kind kind;
  unsigned id;        // the user or group; 0 for anyone
  std::string where;  // the directory or link that gives the control, as a host path
  bool link = false;  // `where` is a link the path follows
};

// A link that another user may have planted, which no run follows.
struct PlantedLink {
  std::string path;  // as a host path
  uid_t owner;
};

// The file that receives a report, once the links are followed.
struct ReportTarget {
  std::string path;                     // with no link left on it
  std::optional<struct stat> existing;  // the file there already; nothing for a new one
  // Who besides root controls the path, each once; looked at for a run as
  // root only (the path then starts at the root directory), empty otherwise.
  std::vector<PathController> controllers;
};

// Follows the links from `path`. RunError at Site::writerOpen: 76 for a
// loop or an empty link, 64 for a target name too long, 75 (EACCES) for a
// link that another user may have planted, else as the file system answers.
ReportTarget followLinks(std::string path);

// The link on `path` that followLinks refuses as planted; nothing where it
// meets none before it ends, or fails otherwise.
std::optional<PlantedLink> plantedLinkOn(std::string path);

// The directory a host path lies in ("." for a bare name, "/" at the
// root), and the name after its last "/".
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace calloscn
