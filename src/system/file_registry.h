#pragma once
// Which files the readers and writers of this process hold open, so that a
// report is never written over a file that another object still uses.

#include <sys/types.h>

#include <string>

namespace calloscn::file_registry {

// An open file is known by its device and inode; a report that does not
// exist yet by the device and inode of its directory and its name.
struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file
};

// Returns a ticket for remove().
int add(FileKey key);
void remove(int ticket);
bool contains(const FileKey& key);

}  // namespace calloscn::file_registry
