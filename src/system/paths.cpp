#include "system/paths.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "system/sysio.h"

namespace calloscn {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters A-Z match in either case; every other byte (code-page-437 letters
// included) only matches itself, since the host file system does not know
// their case.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// The characters that a name on the board's platform could never hold,
// wildcards, control characters and the colon among them (a colon that
// makes a drive prefix is let through by forbiddenCharacterAt).
bool isForbidden(unsigned char c) {
  return c < 32 || std::strchr("*?\"+,:;<=>[]|", c) != nullptr;
}

bool hasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0]);
}

std::string joinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string joined = dir;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return sysCalls().stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` that differs from `name` only in letter case; the one
// sorting first byte by byte when there are several, so that a run always
// picks the same file. With wantDirectory, only entries that are (or lead
// to) directories count. A directory that cannot be listed has no such
// entry.
std::optional<std::string> caseVariant(const std::string& dir, std::string_view name,
                                       bool wantDirectory) {
  const SysCalls& sys = sysCalls();
  DIR* listing = sys.opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (struct dirent* entry = sys.readdir(listing)) {
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (!sameIgnoringCase(entryName, name)) continue;
    if (best && std::string_view(*best) <= entryName) continue;
    if (wantDirectory && !isDirectory(joinPath(dir, entryName))) continue;
    best = std::string(entryName);
  }
  sys.closedir(listing);
  return best;
}

// The host name of one component of the path, looked up in `dir` (empty:
// the current directory): the name itself where it exists, else an entry
// whose name differs only in letter case. A directory must be found
// (RunError 76 otherwise); the last component, where no entry matches, is
// kept as written, and a new file is created under that name.
std::string matchComponent(const std::string& dir, std::string_view name, bool wantDirectory,
                           Site site) {
  const SysCalls& sys = sysCalls();
  std::string exact = joinPath(dir, name);
  struct stat st;
  int rc = wantDirectory ? sys.stat(exact.c_str(), &st) : sys.lstat(exact.c_str(), &st);
  if (rc == 0) {
    if (!wantDirectory || S_ISDIR(st.st_mode)) return std::string(name);
  } else if (const int error = errno; error == ENOTDIR) {
    throw RunError(kPathNotFound, site, error);
  } else if (error != ENOENT) {
    throw RunError(runErrorFor(error, FileUse::writing), site, error);
  }
  if (auto variant = caseVariant(dir, name, wantDirectory)) return *variant;
  if (wantDirectory) throw RunError(kPathNotFound, site, rc == 0 ? ENOTDIR : ENOENT);
  return std::string(name);
}

// hostPath, which also tells, when a directory component is missing, the
// path up to it: *missing receives it before RunError 76 is raised.
// A configured path may be written for the board's original platform: "\"
// and "/" both separate directories, a drive prefix such as "C:" is
// dropped, and each component is matched by matchComponent.
std::string mapPath(std::string_view configured, Site site, std::string* missing) {
  if (configured.empty()) throw RunError(kBadFileNameOrNumber, site);
  if (forbiddenCharacterAt(configured)) throw RunError(kBadFileName, site);

  const std::string_view rest = withoutDrive(configured);
  const bool absolute = !rest.empty() && isSeparator(rest.front());
  const bool trailingSeparator = !rest.empty() && isSeparator(rest.back());

  std::vector<std::string_view> components;
  size_t begin = 0;
  while (begin < rest.size()) {
    size_t end = begin;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    if (end > begin) components.push_back(rest.substr(begin, end - begin));
    begin = end + 1;
  }
  // "C:" alone, or "\" alone: the current directory or the root.
  if (components.empty()) return absolute ? "/" : ".";

  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) {
    bool wantDirectory = i + 1 < components.size() || trailingSeparator;
    try {
      result = joinPath(result, matchComponent(result, components[i], wantDirectory, site));
    } catch (const RunError& e) {
      if (missing != nullptr && e.number == kPathNotFound) *missing = joinPath(result, components[i]);
      throw;
    }
  }
  if (trailingSeparator) result += '/';
  return result;
}

}  // namespace

std::string hostPath(std::string_view configured, Site site) { return mapPath(configured, site, nullptr); }

// The missing directory (or the component that is no directory) is given
// as the components before it as hostPath maps them, then its name as
// written: "/SF" for "C:\SF\CALLERS.LOG" on a machine without /SF.
std::string missingDirectory(std::string_view configured) {
  std::string missing;
  try {
    mapPath(configured, Site::unknown, &missing);
  } catch (const RunError&) {
    // The error is hostPath's; only the directory it stopped at is asked.
  }
  return missing;
}

std::string_view withoutDrive(std::string_view configured) {
  if (hasDrivePrefix(configured)) configured.remove_prefix(2);
  return configured;
}

std::string plainlyMapped(std::string_view configured) {
  std::string out(withoutDrive(configured));
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::optional<std::size_t> forbiddenCharacterAt(std::string_view configured) {
  for (std::size_t i = 0; i < configured.size(); ++i) {
    const auto c = static_cast<unsigned char>(configured[i]);
    if (c == ':' && i == 1 && hasDrivePrefix(configured)) continue;
    if (isForbidden(c)) return i;
  }
  return std::nullopt;
}

}  // namespace calloscn
