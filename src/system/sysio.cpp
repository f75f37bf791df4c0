#include "system/sysio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace calloscn {

namespace {

// open() is variadic in the C library, so it needs a plain wrapper to sit
// in a table of function pointers.
int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int realStat(const char* path, struct stat* st) { return ::stat(path, st); }
int realLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int realFstat(int fd, struct stat* st) { return ::fstat(fd, st); }

constexpr SysCalls kRealCalls = {
    realOpen,  ::read,      ::pread,    ::write,     ::fsync,
    ::close,   ::rename,    ::unlink,   realFstat,   realStat,
    realLstat, ::readlink,  ::eaccess,  ::fchmod,    ::fchown,
    ::opendir, ::readdir,   ::closedir, ::flock,     ::lseek,
};

SysCalls gCalls = kRealCalls;

}  // namespace

const SysCalls& realSysCalls() { return kRealCalls; }

SysCalls& sysCalls() { return gCalls; }

ssize_t preadAt(int fd, void* into, size_t count, off_t offset) {
  ssize_t n;
  do {
    n = sysCalls().pread(fd, into, count, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

ErrorNumber runErrorFor(int errnoValue, FileUse use) {
  switch (errnoValue) {
    case ENOENT: return use == FileUse::reading ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case EISDIR:
    case EACCES:
    case EPERM:
    case EROFS: return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return use == FileUse::reading ? kFileNotFound : kTooManyFiles;
    case EBUSY:
    case ETXTBSY: return kPermissionDenied;
    case ENAMETOOLONG: return kBadFileName;
    default: return kPathFileAccessError;
  }
}

void throwFileError(int errnoValue, FileUse use, Site site) {
  throw RunError(runErrorFor(errnoValue, use), site, errnoValue);
}

}  // namespace calloscn
