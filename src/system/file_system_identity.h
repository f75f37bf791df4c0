#pragma once
// The file-system identity of the calling thread (its file-system user and
// group, and its supplementary groups), changed for the life of a guard and
// restored after it. Other threads keep theirs.

#include <sys/types.h>

#include <vector>

namespace calloscn {

class FileSystemIdentity {
 public:
  // Takes on the user, group and supplementary groups for the file work
  // of this thread; needs root's privileges. held() tells whether it took:
  // where it did not, the thread's identity stays as it was.
  FileSystemIdentity(uid_t uid, gid_t gid, const std::vector<gid_t>& groups);
  ~FileSystemIdentity();
  FileSystemIdentity(const FileSystemIdentity&) = delete;
  FileSystemIdentity& operator=(const FileSystemIdentity&) = delete;

  bool held() const { return held_; }

 private:
  void restore() noexcept;

  bool held_ = false;
  uid_t savedUid_;
  gid_t savedGid_;
  std::vector<gid_t> savedGroups_;
};

}  // namespace calloscn
