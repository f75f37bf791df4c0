#pragma once
// Which files the readers and writers of this process hold open. A report
// must not be written while another object still reads or writes the same
// file: two writers would each rename their own copy over it and one report
// would silently vanish. The writer asks here and answers "File already
// open" instead.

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
