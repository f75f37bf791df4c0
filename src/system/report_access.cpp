#include "system/report_access.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "system/accounts.h"

// A run as root that writes where another user may rename, replace or
// redirect what the path leads to would write wherever that user points
// it: a link BULLS/STATPLN.BBS -> /root/secret in a board directory that
// the BBS's user owns would replace root's file. So such a report is
// written as that user instead (system/file_system_identity.h), and the
// kernel checks each access as it would check the user's own: the user
// gains nothing they could not do themselves, and the report is theirs.
// Where two could each aim the report, the one it is written as could be
// the target of the other, so it is written as neither.

namespace calloscn {
namespace {

// The login group of a user that the system does not know.
constexpr gid_t kNobodysGroup = 65534;

std::vector<gid_t> groupsOf(const Account& account) {
  std::vector<gid_t> groups(16);
  for (;;) {
    int count = static_cast<int>(groups.size());
    const int previous = count;
    if (getgrouplist(account.name.c_str(), account.loginGroup, groups.data(), &count) >= 0) {
      groups.resize(static_cast<size_t>(count));
      return groups;
    }
    // The list is longer; count says how long, where the library tells.
    groups.resize(count > previous ? static_cast<size_t>(count) : groups.size() * 2);
    if (groups.size() > 65536) return {account.loginGroup};
  }
}

// A group that is the user's login group and names no other member is the
// user's own (the usual group of one of each user); one with other members
// gives them a say of their own.
bool isOwnGroup(gid_t gid, const std::optional<Account>& account) {
  if (!account || gid != account->loginGroup) return false;
  std::vector<char> buffer(1024);
  for (;;) {
    group entry{};
    group* found = nullptr;
    const int error = getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr) return false;
    for (char** member = entry.gr_mem; *member != nullptr; ++member) {
      if (account->name != *member) return false;
    }
    return true;
  }
}

ReportAccess refused(std::vector<PathController> controllers) {
  ReportAccess access;
  access.kind = ReportAccess::Kind::refused;
  access.controllers = std::move(controllers);
  return access;
}

}  // namespace

ReportAccess reportAccess(const std::vector<PathController>& controllers) {
  std::vector<PathController> users, groups;
  for (const PathController& controller : controllers) {
    switch (controller.kind) {
      case PathController::Kind::anyone: return refused({controller});
      case PathController::Kind::user: users.push_back(controller); break;
      case PathController::Kind::group: groups.push_back(controller); break;
    }
  }
  if (users.empty() && groups.empty()) return {};
  if (users.size() > 1) return refused({users[0], users[1]});
  ReportAccess access;
  access.kind = ReportAccess::Kind::otherUser;
  if (users.size() == 1) {
    const uid_t uid = users.front().id;
    const std::optional<Account> account = accountOf(uid);
    std::erase_if(groups, [&](const PathController& g) { return isOwnGroup(g.id, account); });
    if (!groups.empty()) return refused({users.front(), groups.front()});
    access.uid = uid;
    access.gid = account ? account->loginGroup : kNobodysGroup;
    if (account) access.groups = groupsOf(*account);
    access.controllers = {users.front()};
    return access;
  }
  if (groups.size() > 1) return refused({groups[0], groups[1]});
  access.uid = kGroupWriterUser;
  access.gid = groups.front().id;
  access.controllers = {groups.front()};
  return access;
}

}  // namespace calloscn
