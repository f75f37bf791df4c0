#include "system/temporary_name.h"

#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "system/sysio.h"

namespace calloscn {
namespace {

constexpr std::string_view kTempPrefix = ".calloscn-";
constexpr std::string_view kTempSuffix = ".tmp";

}  // namespace

// Should the random source fail, the clock stands in: the name is then
// guessable, but O_EXCL still never opens a file made by someone else.
std::string randomNamePart() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::uint64_t calls = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = (static_cast<std::uint64_t>(now.tv_sec) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (++calls * 0x9E3779B97F4A7C15ull);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (char& c : hex) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return hex;
}

std::string temporaryName(pid_t process, std::string_view randomPart) {
  return std::string(kTempPrefix) + std::to_string(process) + "-" + std::string(randomPart) +
         std::string(kTempSuffix);
}

// A name of this program holds a decimal process number from 1 to INT_MAX,
// "-", then one or more hexadecimal digits in lower case (16 in the names
// made now, fewer in the counted names of earlier versions).
std::optional<pid_t> temporaryNameProcess(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  long long pid = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    pid = pid * 10 + (name[i] - '0');
    if (pid > INT_MAX) return std::nullopt;
  }
  if (i == 0 || pid == 0 || i + 1 >= name.size() || name[i] != '-') return std::nullopt;
  for (char c : name.substr(i + 1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

void removeStaleTemporaryFiles(const std::string& directory) {
  const SysCalls& sys = sysCalls();
  DIR* listing = sys.opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (struct dirent* entry = sys.readdir(listing)) {
    const std::optional<pid_t> pid = temporaryNameProcess(entry->d_name);
    if (!pid || kill(*pid, 0) == 0 || errno != ESRCH) continue;
    std::string path = directory + "/" + entry->d_name;
    struct stat st;
    if (sys.lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    stale.push_back(std::move(path));
  }
  sys.closedir(listing);
  for (const std::string& path : stale) sys.unlink(path.c_str());
}

}  // namespace calloscn
