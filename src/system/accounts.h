#pragma once
// The system's accounts, as the password and group databases give them:
// nothing when the system has no entry for the number.

#include <sys/types.h>

#include <optional>
#include <string>

namespace calloscn {

struct Account {
  std::string name;
  gid_t loginGroup;
};

// The user with this number.
std::optional<Account> accountOf(uid_t uid);

// The name of the group with this number.
std::optional<std::string> groupNameOf(gid_t gid);

}  // namespace calloscn
