#pragma once
// The few file-system calls that the item reader, the text writer, the path
// mapping, the run lock and the command processor's TYPE make, gathered in
// one replaceable table. Every call in the program's file layer goes through sysCalls(), so
// a test can make a single call fail with "disk full", "access denied" or an
// I/O error and check that a report on disk stays as it was, or what a
// bulletin that cannot be read shows, without needing a real faulty disk.
//
// Each entry behaves like the POSIX call of the same name: it returns -1 (or
// nullptr) and sets errno on failure. The defaults are the real calls.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "system/run_error.h"

namespace calloscn {

struct SysCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, size_t count);
  // The item reader's second look at a file it has open, without moving
  // its place: where a line that ended the run lies.
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  ssize_t (*write)(int fd, const void* buf, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  ssize_t (*readlink)(const char* path, char* buf, size_t size);
  // access() with the effective user and group, as open() would check.
  int (*eaccess)(const char* path, int mode);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*flock)(int fd, int operation);  // the run lock's
  // The item reader's move to a line start that the scan's threads found.
  off_t (*lseek)(int fd, off_t offset, int whence);
};

// The real calls.
const SysCalls& realSysCalls();

// The table in force. Tests may assign single entries; the program itself
// never changes it. Not safe to change while another thread does file work
// (the caller-log scan's threads read through pread).
SysCalls& sysCalls();

// Puts the table back as it was when the guard was made, so a test that
// injects a failure cannot leak it into the next test.
class SysCallsGuard {
 public:
  SysCallsGuard() : saved_(sysCalls()) {}
  ~SysCallsGuard() { sysCalls() = saved_; }
  SysCallsGuard(const SysCallsGuard&) = delete;
  SysCallsGuard& operator=(const SysCallsGuard&) = delete;

 private:
  SysCalls saved_;
};

// The table's pread, made again when a signal interrupts it: the second
// looks of the item reader and the reads of the scan's threads.
ssize_t preadAt(int fd, void* into, size_t count, off_t offset);

// How a file is being used when a call fails; the same errno means a
// different run error for reading and for writing (too many open files is
// "File not found" for reading, "Too many files" for writing).
enum class FileUse { reading, writing };

// The run error number for an errno from opening, creating, reading,
// writing, flushing or renaming a file:
//   ENOENT 53 for reading, 76 for writing (the file itself is created, so
//   a missing name can only be a directory); ENOTDIR, ELOOP 76;
//   EISDIR, EACCES, EPERM, EROFS 75; ENOSPC, EDQUOT, EFBIG 61;
//   EMFILE, ENFILE 53 for reading, 67 for writing; EBUSY, ETXTBSY 70;
//   ENAMETOOLONG 64; anything else 75.
ErrorNumber runErrorFor(int errnoValue, FileUse use);

// Throws the RunError for an errno from a file call: runErrorFor's number
// at `site`, with the errno kept for the line that explains the failure.
[[noreturn]] void throwFileError(int errnoValue, FileUse use, Site site);

}  // namespace calloscn
