// As whom a run as root writes a report, from who controls its path: as
// itself where no one else does, as the one user or group that does, and
// not at all where more than one does or anyone may.

#include "system/report_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calloscn {
namespace {

using Kind = PathController::Kind;

// "nobody" and "nogroup" (65534), a group that names no member; 65533 a
// user and a group the system has no name for.
constexpr unsigned kNobody = 65534;
constexpr unsigned kUnknown = 65533;

PathController user(unsigned id) { return {Kind::user, id, "/srv/bbs"}; }
PathController group(unsigned id) { return {Kind::group, id, "/srv/bbs/BULLS"}; }
PathController anyone() { return {Kind::anyone, 0, "/srv/pub"}; }

TEST(ReportAccessTest, OneControllerIsWrittenAsAndTwoAreRefused) {
  using Access = ReportAccess::Kind;
  const struct {
    const char* what;
    std::vector<PathController> controllers;
    Access kind;
    unsigned uid, gid;
    std::vector<unsigned> named;  // the ids of the controllers the access names
  } cases[] = {
      {"no one but root", {}, Access::runningUser, 0, 0, {}},
      {"one user with a login group", {user(kNobody)}, Access::otherUser, kNobody, kNobody, {kNobody}},
      {"one user the system does not know", {user(kUnknown)}, Access::otherUser, kUnknown, kNobody, {kUnknown}},
      {"one user and their own group", {user(kNobody), group(kNobody)}, Access::otherUser, kNobody, kNobody,
       {kNobody}},
      {"one group", {group(kUnknown)}, Access::otherUser, kGroupWriterUser, kUnknown, {kUnknown}},
      {"two users", {user(kNobody), user(kUnknown)}, Access::refused, 0, 0, {kNobody, kUnknown}},
      {"a user and another group", {user(kNobody), group(kUnknown)}, Access::refused, 0, 0, {kNobody, kUnknown}},
      {"a user whom the system does not know, and a group", {user(kUnknown), group(kNobody)}, Access::refused, 0,
       0, {kUnknown, kNobody}},
      {"two groups", {group(kNobody), group(kUnknown)}, Access::refused, 0, 0, {kNobody, kUnknown}},
      {"anyone, beside one user", {user(kNobody), anyone()}, Access::refused, 0, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportAccess access = reportAccess(c.controllers);
    EXPECT_EQ(access.kind, c.kind);
    EXPECT_EQ(access.uid, c.uid);
    EXPECT_EQ(access.gid, c.gid);
    std::vector<unsigned> named;
    for (const PathController& controller : access.controllers) named.push_back(controller.id);
    EXPECT_EQ(named, c.named);
  }
}

// A user is written as with their supplementary groups, which hold the
// login group; a group alone, with none besides it.
TEST(ReportAccessTest, TheGroupsAreTheUsersOwn) {
  const ReportAccess asNobody = reportAccess({user(kNobody)});
  EXPECT_NE(std::find(asNobody.groups.begin(), asNobody.groups.end(), kNobody), asNobody.groups.end());
  EXPECT_EQ(reportAccess({user(kUnknown)}).groups, std::vector<gid_t>{});
  EXPECT_EQ(reportAccess({group(kUnknown)}).groups, std::vector<gid_t>{});
}

}  // namespace
}  // namespace calloscn
