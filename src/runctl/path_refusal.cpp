#include "runctl/path_refusal.h"

#include <optional>
#include <string>

#include "runctl/file_names.h"
#include "system/accounts.h"
#include "system/text_writer.h"

// Such as:
//   /srv/bbs/BULLS is a link of nobody (uid 65534) in a sticky directory anyone may write; it is not followed
//   not written, as more than one user controls its path: bbs (uid 1001) owns /srv/bbs, nobody (uid 65534)
//     owns the link /srv/bbs/BULLS/STATPLN.BBS
//   not written, as anyone may write /srv/pub on its path
//   written as bbs (uid 1001), who controls its path: permission denied
//   written as nobody (uid 65534) in group bbs (gid 1001), which controls its path: permission denied

namespace calloscn {
namespace {

// "nobody (uid 65534)", or "uid 65533" for a user the system has no name for.
std::string user(uid_t uid) {
  const std::string number = "uid " + std::to_string(uid);
  const std::optional<Account> account = accountOf(uid);
  return account ? hostShown(account->name) + " (" + number + ")" : number;
}

// "group bbs (gid 1001)", or "gid 1001".
std::string groupOf(gid_t gid) {
  const std::string number = "gid " + std::to_string(gid);
  const std::optional<std::string> name = groupNameOf(gid);
  return name ? "group " + hostShown(*name) + " (" + number + ")" : number;
}

std::string controls(const PathController& controller) {
  const std::string where = hostShown(controller.where);
  switch (controller.kind) {
    case PathController::Kind::user:
      return user(controller.id) + " owns " + (controller.link ? "the link " : "") + where;
    case PathController::Kind::group: return groupOf(controller.id) + " may write " + where;
    case PathController::Kind::anyone: break;
  }
  return "anyone may write " + where;
}

std::string refusedWords(const ReportAccess& access) {
  if (access.controllers.size() == 1) return "not written, as " + controls(access.controllers.front()) + " on its path";
  std::string words = "not written, as more than one user controls its path: ";
  for (size_t i = 0; i < access.controllers.size(); ++i) words += (i > 0 ? ", " : "") + controls(access.controllers[i]);
  return words;
}

std::string writtenAs(const ReportAccess& access) {
  if (access.controllers.front().kind == PathController::Kind::group)
    return "written as " + user(access.uid) + " in " + groupOf(access.gid) + ", which controls its path";
  return "written as " + user(access.uid) + ", who controls its path";
}

}  // namespace

std::optional<std::string> reportPathFault(const RunError& error, std::string_view configured) {
  if (error.number != kPathFileAccessError) return std::nullopt;
  if (error.systemError == EACCES) {
    if (const std::optional<PlantedLink> link = TextWriter::plantedLinkFor(configured)) {
      return hostShown(link->path) + " is a link of " + user(link->owner) +
             " in a sticky directory anyone may write; it is not followed";
    }
  }
  const std::optional<ReportAccess> access = TextWriter::accessFor(configured);
  if (!access) return std::nullopt;
  if (access->kind == ReportAccess::Kind::refused && error.systemError == 0) return refusedWords(*access);
  if (access->kind == ReportAccess::Kind::otherUser) {
    if (error.systemError == EACCES) return writtenAs(*access) + ": permission denied";
    if (error.systemError == EPERM) return writtenAs(*access) + ": operation not permitted";
  }
  return std::nullopt;
}

}  // namespace calloscn
