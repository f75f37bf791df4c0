#include "system/sysio.h"

#include <fcntl.h>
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
int realFcntl(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

constexpr SysCalls kRealCalls = {
    realOpen,  ::read,      ::pread,    ::write,     ::fsync,
    ::close,   ::rename,    ::unlink,   realFstat,   realStat,
    realLstat, ::readlink,  ::eaccess,  ::fchmod,    ::fchown,
    ::opendir, ::readdir,   ::closedir, realFcntl,  ::lseek,
};

// Every call of the file layer goes through this table (each entry returns
// -1 or nullptr and sets errno on failure, as the real call does), so that a
// test can make a single call fail with "disk full", "access denied" or an
// I/O error and check that a report on disk stays as it was, or what a
// bulletin that cannot be read shows, without needing a real faulty disk.
SysCalls gCalls = kRealCalls;

}  // namespace

const SysCalls& realSysCalls() { return kRealCalls; }

SysCalls& sysCalls() { return gCalls; }

// The item reader's second looks at a file it has open, without moving its
// place (where a line that ended the run lies), and the stretch reader's
// reads for the scan's threads.
ssize_t preadAt(int fd, void* into, size_t count, off_t offset) {
  ssize_t n;
  do {
    n = sysCalls().pread(fd, into, count, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

ErrorNumber runErrorFor(int errnoValue, FileUse use) {
  switch (errnoValue) {
    // A report itself is created, so for writing a missing name can only be
    // a directory.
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
