#include "system/text_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "system/file_registry.h"
#include "system/paths.h"
#include "system/run_error.h"
#include "system/signal_cleanup.h"
#include "system/sysio.h"

namespace calloscn {

namespace {

// Reports are small; one write-out per 64 KiB keeps the calls few.
constexpr size_t kBufferSize = 64 * 1024;
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;
// Attempts at a free temporary name before the directory counts as full.
constexpr int kMaxNameAttempts = 1000;

[[noreturn]] void failWith(int err, Site site) {
  throw RunError(runErrorFor(err, FileUse::writing), site, err);
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's file-creation mask as the program started. umask() tells
// it only by setting a new one, so it is read once, here, and set straight
// back.
const mode_t gStartUmask = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

// The file that receives a report, once the links are followed.
struct ReportFile {
  std::string path;
  std::optional<struct stat> existing;  // the file there already; nothing for a new one
};

// The kernel does not follow a link that stands in a sticky directory
// anyone may write to, such as /tmp, unless the link belongs to the
// directory's owner or to the user following it (fs.protected_symlinks):
// anyone could have planted it there, pointing at a file of their choice.
// The writer follows links itself and renames onto the target it found, so
// it keeps the same rule.
void refusePlantedLink(const std::string& link, const struct stat& linkSt) {
  struct stat dirSt;
  if (sysCalls().stat(directoryOf(link).c_str(), &dirSt) != 0) failWith(errno, Site::writerOpen);
  const bool shared = (dirSt.st_mode & S_ISVTX) != 0 && (dirSt.st_mode & S_IWOTH) != 0;
  // The kernel's answer to such a link is "permission denied"; so is ours.
  if (shared && linkSt.st_uid != dirSt.st_uid && linkSt.st_uid != geteuid())
    throw RunError(kPathFileAccessError, Site::writerOpen, EACCES);
}

// The file that a report at `path` really is: a symbolic link is followed
// to its target, so the operator's link stays in place and the file it
// points to receives the new report.
ReportFile followLinks(std::string path) {
  const SysCalls& sys = sysCalls();
  for (int links = 0;; ++links) {
    struct stat st;
    if (sys.lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) failWith(errno, Site::writerOpen);
      return {std::move(path), std::nullopt};
    }
    if (!S_ISLNK(st.st_mode)) return {std::move(path), st};
    if (links == kMaxLinks) throw RunError(kPathNotFound, Site::writerOpen, ELOOP);
    refusePlantedLink(path, st);
    char link[PATH_MAX];
    ssize_t n = sys.readlink(path.c_str(), link, sizeof link);
    if (n < 0) failWith(errno, Site::writerOpen);
    if (static_cast<size_t>(n) == sizeof link) throw RunError(kBadFileName, Site::writerOpen, ENAMETOOLONG);
    std::string target(link, static_cast<size_t>(n));
    if (target.empty()) throw RunError(kPathNotFound, Site::writerOpen, ENOENT);
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
}

// ---------------------------------------------------------------------------
// Temporary names.

constexpr std::string_view kTempPrefix = ".calloscn-";
constexpr std::string_view kTempSuffix = ".tmp";

// 64 bits from the kernel's random source, so that nobody can guess the
// next name and take it first. Should the source fail, the clock stands in:
// the name is then guessable, but O_EXCL still never opens a file made by
// someone else.
std::string randomPart() {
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

// The process that made a temporary file of this program, read from its
// name ".calloscn-PID-HEX.tmp"; nothing for any other name.
std::optional<pid_t> temporaryFileProcess(std::string_view name) {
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

// Removes the temporary files in `directory` that a run killed outright
// (SIGKILL, a power cut) left behind: files of this program's name
// pattern, belonging to the running user, whose process is gone. A file
// of a run still going, or of another user, is left alone. Best effort: a
// directory that cannot be listed keeps what it holds.
void removeStaleTemporaryFiles(const std::string& directory) {
  const SysCalls& sys = sysCalls();
  DIR* listing = sys.opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (struct dirent* entry = sys.readdir(listing)) {
    const std::optional<pid_t> pid = temporaryFileProcess(entry->d_name);
    if (!pid || kill(*pid, 0) == 0 || errno != ESRCH) continue;
    std::string path = directory + "/" + entry->d_name;
    struct stat st;
    if (sys.lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    stale.push_back(std::move(path));
  }
  sys.closedir(listing);
  for (const std::string& path : stale) sys.unlink(path.c_str());
}

// ---------------------------------------------------------------------------
// The temporary files that exist now, for the signal cleanup. A signal
// handler may neither allocate nor lock, so the names are copied into a
// fixed table, and a place counts only once its name is complete.

struct TemporaryName {
  std::atomic<bool> inUse{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kMaxTemporaryFiles = 16;
TemporaryName gTemporaryNames[kMaxTemporaryFiles];
int gTemporaryCount = 0;
std::optional<SignalCleanup> gTemporaryCleanup;  // held while gTemporaryCount > 0

// The signal cleanup: unlink() is safe in a handler.
void removeTemporaryFiles() {
  for (const TemporaryName& name : gTemporaryNames) {
    if (name.inUse.load(std::memory_order_acquire)) ::unlink(name.path);
  }
}

// A temporary file, created and entered in the table.
struct TemporaryFile {
  int fd;
  std::string path;
  int place;  // in gTemporaryNames
};

// Creates a new temporary file in `directory` for the owner alone and
// enters it in the table.
TemporaryFile createTemporaryFile(const std::string& directory, Site site) {
  int place = -1;
  for (int i = 0; i < kMaxTemporaryFiles && place < 0; ++i) {
    if (!gTemporaryNames[i].inUse.load(std::memory_order_relaxed)) place = i;
  }
  if (place < 0) throw RunError(kTooManyFiles, site);
  if (gTemporaryCount == 0) gTemporaryCleanup.emplace(removeTemporaryFiles);
  ++gTemporaryCount;
  try {
    const SysCalls& sys = sysCalls();
    const std::string stem = directory + "/" + std::string(kTempPrefix) + std::to_string(getpid()) + "-";
    // A temporary file is never created without its name in the table.
    const SignalsBlocked held;
    for (int attempt = 0;; ++attempt) {
      std::string path = stem + randomPart() + std::string(kTempSuffix);
      if (path.size() >= sizeof gTemporaryNames[place].path) failWith(ENAMETOOLONG, site);
      const int fd = sys.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd >= 0) {
        std::memcpy(gTemporaryNames[place].path, path.c_str(), path.size() + 1);
        gTemporaryNames[place].inUse.store(true, std::memory_order_release);
        return {fd, std::move(path), place};
      }
      if (errno != EEXIST && errno != EINTR) failWith(errno, site);
      if (attempt == kMaxNameAttempts) throw RunError(kTooManyFiles, site);
    }
  } catch (...) {
    if (--gTemporaryCount == 0) gTemporaryCleanup.reset();
    throw;
  }
}

// Takes a temporary file out of the table once it is renamed or removed.
void forgetTemporaryFile(int place) {
  gTemporaryNames[place].inUse.store(false, std::memory_order_release);
  if (--gTemporaryCount == 0) gTemporaryCleanup.reset();
}

// Writers holding a temporary file, for discardUnfinishedReports().
std::vector<TextWriter*> gUnfinished;

void discardAtExit() { TextWriter::discardUnfinishedReports(); }

}  // namespace

struct TextWriter::State {
  explicit State(TextWriter* owner) : owner(owner) {}

  TextWriter* owner;
  int fd = -1;             // the temporary file
  int place = -1;          // its name's place in the signal cleanup's table
  std::string target;      // the file that close() replaces
  std::string tempPath;    // beside the target, in the same directory
  std::optional<struct stat> replaced;  // the file there now; nothing for a new report
  std::string buffer;
  int tickets[2] = {0, 0};  // file_registry entries, 0 when unused

  void forget() {
    for (int& ticket : tickets) {
      if (ticket != 0) file_registry::remove(ticket);
      ticket = 0;
    }
    if (place >= 0) forgetTemporaryFile(place);
    place = -1;
    fd = -1;
    buffer.clear();
    std::erase(gUnfinished, owner);
  }

  // Drops the temporary file, so the previous report stays as it was.
  void discard() {
    if (fd >= 0) sysCalls().close(fd);
    sysCalls().unlink(tempPath.c_str());
    forget();
  }

  [[noreturn]] void fail(int err, Site site) {
    int number = runErrorFor(err, FileUse::writing);
    discard();
    throw RunError(number, site, err);
  }

  void writeOut(const char* data, size_t size, Site site) {
    while (size > 0) {
      ssize_t n = sysCalls().write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno, site);
      }
      // A file system that takes nothing more is full.
      if (n == 0) fail(ENOSPC, site);
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

  void flush(Site site) {
    writeOut(buffer.data(), buffer.size(), site);
    buffer.clear();
  }

  void append(std::string_view text, Site site) {
    if (fd < 0) throw RunError(kBadFileNameOrNumber, site);
    if (buffer.size() + text.size() > kBufferSize) {
      flush(site);
      if (text.size() >= kBufferSize) {
        writeOut(text.data(), text.size(), site);
        return;
      }
    }
    buffer.append(text);
  }

  // Gives the finished file the owner and the permission bits of the report
  // it replaces, or those of any new file. Until now it was the running
  // user's alone, so a report kept private was never readable meanwhile.
  void takeFinalMode(Site site) {
    const SysCalls& sys = sysCalls();
    if (replaced) {
      // The owner is kept where the process may set it.
      (void)sys.fchown(fd, replaced->st_uid, replaced->st_gid);
      if (sys.fchmod(fd, replaced->st_mode & 0777) != 0) fail(errno, site);
    } else {
      // A file system without permission bits may refuse; the new report
      // then has the bits the file system gives every file.
      (void)sys.fchmod(fd, 0666 & ~gStartUmask);
    }
  }
};

TextWriter::TextWriter() : state_(std::make_unique<State>(this)) {}

TextWriter::~TextWriter() {
  // A report that was not closed is incomplete; it never replaces the
  // previous one.
  if (state_->fd >= 0) state_->discard();
}

void TextWriter::open(std::string_view path) {
  State& s = *state_;
  const Site site = Site::writerOpen;
  if (s.fd >= 0) throw RunError(kFileAlreadyOpen, site);
  const SysCalls& sys = sysCalls();

  ReportFile report = followLinks(hostPath(path, site));
  const std::string& target = report.path;
  const std::optional<struct stat>& existing = report.existing;
  if (existing) {
    if (!S_ISREG(existing->st_mode)) throw RunError(kPathFileAccessError, site);
    // The report will be a new file, but it is refused where the old one
    // could not have been written: a read-only file or file system. Asked
    // without opening it, so nothing watching the old report sees it
    // touched.
    if (sys.eaccess(target.c_str(), W_OK) != 0) failWith(errno, site);
    if (file_registry::contains({existing->st_dev, existing->st_ino, {}}))
      throw RunError(kFileAlreadyOpen, site);
  }
  std::string directory = directoryOf(target);
  std::string name = nameOf(target);
  struct stat dirSt;
  if (sys.stat(directory.c_str(), &dirSt) != 0) failWith(errno, site);
  if (file_registry::contains({dirSt.st_dev, dirSt.st_ino, name})) throw RunError(kFileAlreadyOpen, site);

  removeStaleTemporaryFiles(directory);
  // A run that ends by exit() while a report is unfinished must not leave
  // the temporary file behind either.
  static const bool atExitRegistered = std::atexit(discardAtExit) == 0;
  (void)atExitRegistered;
  TemporaryFile temporary = createTemporaryFile(directory, site);
  s.fd = temporary.fd;
  s.tempPath = std::move(temporary.path);
  s.place = temporary.place;
  s.target = target;
  s.replaced = existing;
  s.buffer.reserve(kBufferSize);
  gUnfinished.push_back(this);
  s.tickets[0] = file_registry::add({dirSt.st_dev, dirSt.st_ino, name});
  if (existing) s.tickets[1] = file_registry::add({existing->st_dev, existing->st_ino, {}});
}

std::optional<FileIdentity> TextWriter::replacedFile(std::string_view path) {
  try {
    const ReportFile report = followLinks(hostPath(path, Site::writerOpen));
    if (report.existing) return FileIdentity{report.existing->st_dev, report.existing->st_ino};
  } catch (const RunError&) {
    // open() meets the same error and raises it.
  }
  return std::nullopt;
}

void TextWriter::discardUnfinishedReports() noexcept {
  while (!gUnfinished.empty()) gUnfinished.back()->state_->discard();
}

void TextWriter::write(std::string_view text) { state_->append(text, Site::writerWrite); }

void TextWriter::close() {
  State& s = *state_;
  const Site site = Site::writerClose;
  if (s.fd < 0) return;
  const SysCalls& sys = sysCalls();
  s.flush(site);
  s.takeFinalMode(site);
  int rc;
  do {
    rc = sys.fsync(s.fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) s.fail(errno, site);
  // Some file systems report a failed write-out only when the file is
  // closed; the descriptor is gone either way.
  rc = sys.close(s.fd);
  s.fd = -1;
  if (rc != 0 && errno != EINTR) s.fail(errno, site);
  if (sys.rename(s.tempPath.c_str(), s.target.c_str()) != 0) s.fail(errno, site);
  s.forget();
  // Make the new directory entry itself durable, so that a power cut after
  // the run cannot bring the previous report back. Best effort: the report
  // is complete and in place already.
  int dirFd = sys.open(directoryOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirFd >= 0) {
    (void)sys.fsync(dirFd);
    sys.close(dirFd);
  }
}

}  // namespace calloscn
