#pragma once
// The file-system calls of the readers of text/, of the report writer, path
// mapping and run lock of system/, and of the command processor's TYPE, in
// one table that a test may change to make a single call fail. Each entry
// behaves like the POSIX call of its name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "system/run_error.h"

namespace calloscn {

struct SysCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, size_t count);
  // A read that leaves the file's place alone (see preadAt).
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
  int (*fcntl)(int fd, int command, struct flock* lock);  // the run lock's: F_SETLK, F_SETLKW, F_GETLK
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

// The table's pread, made again when a signal interrupts it.
ssize_t preadAt(int fd, void* into, size_t count, off_t offset);

// How a file is being used when a call fails; the same errno means a
// different run error for reading and for writing (too many open files is
// "File not found" for reading, "Too many files" for writing).
enum class FileUse { reading, writing };

// The run error number for an errno from opening, creating, reading,
// writing, flushing or renaming a file; 75 for an errno it does not know.
ErrorNumber runErrorFor(int errnoValue, FileUse use);

// Throws the RunError for an errno from a file call: runErrorFor's number
// at `site`, with the errno kept for the line that explains the failure.
[[noreturn]] void throwFileError(int errnoValue, FileUse use, Site site);

}  // namespace calloscn
