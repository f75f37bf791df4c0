#include "system/report_path.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

// The kernel does not follow a link that stands in a sticky directory
// anyone may write to, such as /tmp, unless the link belongs to the
// directory's owner or to the user following it (fs.protected_symlinks):
// anyone could have planted it there, pointing at a file of their choice.
// The writer follows links itself and renames onto the target it found, so
// it keeps the same rule and refuses such a link with RunError 75 (EACCES).
void refusePlantedLink(const std::string& link, const struct stat& linkSt) {
  struct stat dirSt;
  if (sysCalls().stat(directoryOf(link).c_str(), &dirSt) != 0)
    throwFileError(errno, FileUse::writing, Site::writerOpen);
  const bool shared = (dirSt.st_mode & S_ISVTX) != 0 && (dirSt.st_mode & S_IWOTH) != 0;
  // The kernel's answer to such a link is "permission denied"; so is ours.
  if (shared && linkSt.st_uid != dirSt.st_uid && linkSt.st_uid != geteuid())
    throw RunError(kPathFileAccessError, Site::writerOpen, EACCES);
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

// A symbolic link is followed to its target, as the kernel would follow
// it, so that the operator's link stays in place and the file it points to
// receives the new report; at most as many links as the kernel follows. A
// failing lstat, stat or readlink gives the error the file system answers.
ReportTarget followLinks(std::string path) {
  const SysCalls& sys = sysCalls();
  for (int links = 0;; ++links) {
    struct stat st;
    if (sys.lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) throwFileError(errno, FileUse::writing, Site::writerOpen);
      return {std::move(path), std::nullopt};
    }
    if (!S_ISLNK(st.st_mode)) return {std::move(path), st};
    if (links == kMaxLinks) throw RunError(kPathNotFound, Site::writerOpen, ELOOP);
    refusePlantedLink(path, st);
    char link[PATH_MAX];
    ssize_t n = sys.readlink(path.c_str(), link, sizeof link);
    if (n < 0) throwFileError(errno, FileUse::writing, Site::writerOpen);
    if (static_cast<size_t>(n) == sizeof link) throw RunError(kBadFileName, Site::writerOpen, ENAMETOOLONG);
    std::string target(link, static_cast<size_t>(n));
    if (target.empty()) throw RunError(kPathNotFound, Site::writerOpen, ENOENT);
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
}

}  // namespace calloscn
