#pragma once
// A file known by its device and inode: the same file under any name, any
// letter case and through any link.

#include <sys/types.h>

namespace calloscn {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace calloscn
