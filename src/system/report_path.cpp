#include "system/report_path.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

// A directory that the path has led through, as it was looked at.
struct Directory {
  std::string path;
  struct stat st;
};

// What the walk found: the target, or the planted link it stopped at.
struct Walk {
  ReportTarget target;
  std::optional<PlantedLink> planted;
};

std::string joined(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (directory == "/") return "/" + name;
  return directory + "/" + name;
}

// The parts of a path between its "/"s, last first, so that the next part
// is the vector's back. A path that ends in "/" ends in ".": what comes
// before must then be a directory.
std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (begin < path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  if (!parts.empty() && path.back() == '/') parts.push_back(".");
  return {parts.rbegin(), parts.rend()};
}

Directory directoryAt(std::string path) {
  struct stat st;
  if (sysCalls().stat(path.c_str(), &st) != 0) throwFileError(errno, FileUse::writing, Site::writerOpen);
  return {std::move(path), st};
}

std::string currentDirectory() {
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) throwFileError(errno, FileUse::writing, Site::writerOpen);
  std::string path(here);
  std::free(here);
  return path;
}

// The kernel does not follow a link that stands in a sticky directory
// anyone may write to, such as /tmp, unless the link belongs to the
// directory's owner or to the user following it (fs.protected_symlinks):
// anyone could have planted it there, pointing at a file of their choice.
// The writer follows links itself and renames onto the target it found, so
// it keeps the same rule, whatever the system's setting, for every link on
// the path.
bool isPlanted(const Directory& directory, const struct stat& link) {
  const mode_t mode = directory.st.st_mode;
  const bool shared = (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0;
  return shared && link.st_uid != directory.st.st_uid && link.st_uid != geteuid();
}

void addController(std::vector<PathController>& to, PathController controller) {
  for (const PathController& known : to) {
    if (known.kind == controller.kind && known.id == controller.id) return;
  }
  to.push_back(std::move(controller));
}

// Whoever owns a directory may rename what it holds and put something else
// in its place; so may a group or anyone allowed to write it, unless the
// sticky bit keeps each entry its owner's. Root's own directories, and
// those only root's group may write, give no one else a say.
void addControllersOf(std::vector<PathController>& to, const Directory& directory) {
  const struct stat& st = directory.st;
  const bool sticky = (st.st_mode & S_ISVTX) != 0;
  if (st.st_uid != 0) addController(to, {PathController::Kind::user, st.st_uid, directory.path});
  if (!sticky && (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0)
    addController(to, {PathController::Kind::group, st.st_gid, directory.path});
  if (!sticky && (st.st_mode & S_IWOTH) != 0) addController(to, {PathController::Kind::anyone, 0, directory.path});
}

// Walks the path part by part, from the root directory for a run as root
// (a relative path from the current directory's own path), else from where
// it starts. Each link is followed as the kernel would follow it, so that
// the operator's link stays in place and the file it points to receives
// the new report; at most as many links as the kernel follows. A failing
// lstat, stat or readlink gives the error the file system answers.
//
// The controllers of a path are those of every directory the target lies
// below, and those of every link followed and of the directories that held
// it: they chose where the path goes on.
Walk walk(std::string path) {
  const SysCalls& sys = sysCalls();
  const bool asRoot = geteuid() == 0;
  if (asRoot && !path.empty() && path.front() != '/') path = joined(currentDirectory(), path);

  std::vector<Directory> directories{directoryAt(!path.empty() && path.front() == '/' ? "/" : ".")};
  std::vector<std::string> rest = partsOf(path);
  std::vector<PathController> controllers;
  const auto ended = [&](std::string at, std::optional<struct stat> existing) {
    if (asRoot) {
      for (const Directory& directory : directories) addControllersOf(controllers, directory);
    }
    return Walk{{std::move(at), existing, std::move(controllers)}, std::nullopt};
  };

  for (int links = 0; !rest.empty();) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      if (directories.size() > 1) {
        directories.pop_back();
      } else if (directories.front().path != "/") {
        const std::string& start = directories.front().path;
        directories.front() = directoryAt(start == "." ? ".." : start + "/..");
      }
      continue;
    }
    std::string at = joined(directories.back().path, name);
    struct stat st;
    if (sys.lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT || !rest.empty()) throwFileError(errno, FileUse::writing, Site::writerOpen);
      return ended(std::move(at), std::nullopt);
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == kMaxLinks) throw RunError(kPathNotFound, Site::writerOpen, ELOOP);
      ++links;
      if (isPlanted(directories.back(), st)) return {{}, PlantedLink{std::move(at), st.st_uid}};
      char link[PATH_MAX];
      const ssize_t n = sys.readlink(at.c_str(), link, sizeof link);
      if (n < 0) throwFileError(errno, FileUse::writing, Site::writerOpen);
      if (static_cast<size_t>(n) == sizeof link) throw RunError(kBadFileName, Site::writerOpen, ENAMETOOLONG);
      const std::string target(link, static_cast<size_t>(n));
      if (target.empty()) throw RunError(kPathNotFound, Site::writerOpen, ENOENT);
      if (asRoot) {
        for (const Directory& directory : directories) addControllersOf(controllers, directory);
        if (st.st_uid != 0) addController(controllers, {PathController::Kind::user, st.st_uid, at, true});
      }
      if (target.front() == '/') directories.assign(1, directoryAt("/"));
      for (std::string& part : partsOf(target)) rest.push_back(std::move(part));
      continue;
    }
    if (rest.empty()) return ended(std::move(at), st);
    if (!S_ISDIR(st.st_mode)) throw RunError(kPathNotFound, Site::writerOpen, ENOTDIR);
    directories.push_back({std::move(at), st});
  }
  // The path ends at a directory it names by "/", "." or "..".
  Directory last = directories.back();
  return ended(std::move(last.path), last.st);
}

}  // namespace

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's answer to a planted link is "permission denied"; so is ours.
ReportTarget followLinks(std::string path) {
  Walk found = walk(std::move(path));
  if (found.planted) throw RunError(kPathFileAccessError, Site::writerOpen, EACCES);
  return std::move(found.target);
}

std::optional<PlantedLink> plantedLinkOn(std::string path) {
  try {
    return walk(std::move(path)).planted;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

}  // namespace calloscn
