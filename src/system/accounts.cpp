#include "system/accounts.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <vector>

namespace calloscn {

namespace {

// Calls lookup(entry, buffer, size, &found) with a buffer that grows while
// the entry does not fit it, up to 1 MiB; nothing when there is no entry.
template <typename Entry, typename Lookup, typename Take>
auto lookUp(Lookup lookup, Take take) -> std::optional<decltype(take(std::declval<const Entry&>()))> {
  std::vector<char> buffer(1024);
  for (;;) {
    Entry entry{};
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr) return std::nullopt;
    return take(entry);
  }
}

}  // namespace

std::optional<Account> accountOf(uid_t uid) {
  return lookUp<passwd>(
      [uid](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return getpwuid_r(uid, entry, buffer, size, found);
      },
      [](const passwd& entry) { return Account{entry.pw_name, entry.pw_gid}; });
}

std::optional<std::string> groupNameOf(gid_t gid) {
  return lookUp<group>(
      [gid](group* entry, char* buffer, std::size_t size, group** found) {
        return getgrgid_r(gid, entry, buffer, size, found);
      },
      [](const group& entry) { return std::string(entry.gr_name); });
}

}  // namespace calloscn
