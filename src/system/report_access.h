#pragma once
// As whom a run writes a report: as the user running it where no one else
// controls the report's path, as the one other user (or group) that does
// where the run is root's, and not at all where more than one does.

#include <sys/types.h>

#include <vector>

#include "system/report_path.h"

namespace calloscn {

struct ReportAccess {
  enum class Kind {
    runningUser,  // as the run's own user, as always
    otherUser,    // as uid, gid and groups: the one who controls the path
    refused,      // more than one controls the path, or anyone may
  };
  Kind kind = Kind::runningUser;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // the supplementary groups
  // otherUser: the user or group that controls the path. refused: the two
  // named first of those that do, or the one directory anyone may write.
  std::vector<PathController> controllers;
};

// The user that a path in one group's hands alone is written as: the
// kernel's "nobody", which owns nothing of the system's.
inline constexpr uid_t kGroupWriterUser = 65534;

// Decides from a path's controllers (ReportTarget::controllers). One user
// is written as with their login group and supplementary groups, a group
// with no other member that is that user's login group counting as theirs;
// one group alone is written as kGroupWriterUser in that group.
ReportAccess reportAccess(const std::vector<PathController>& controllers);

}  // namespace calloscn
