#include "textio/text_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "textio/file_registry.h"
#include "textio/paths.h"
#include "textio/run_error.h"
#include "textio/sysio.h"

namespace calloscn {

namespace {

// Reports are small; one write-out per 64 KiB keeps the calls few.
constexpr size_t kBufferSize = 64 * 1024;
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

[[noreturn]] void failWith(int err, Site site) {
  throw RunError(runErrorFor(err, FileUse::writing), site);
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

// The file that receives a report, once the links are followed.
struct ReportFile {
  std::string path;
  std::optional<struct stat> existing;  // the file there already; nothing for a new one
};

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
    if (links == kMaxLinks) throw RunError(kPathNotFound, Site::writerOpen);
    char link[PATH_MAX];
    ssize_t n = sys.readlink(path.c_str(), link, sizeof link);
    if (n < 0) failWith(errno, Site::writerOpen);
    if (static_cast<size_t>(n) == sizeof link) throw RunError(kBadFileName, Site::writerOpen);
    std::string target(link, static_cast<size_t>(n));
    if (target.empty()) throw RunError(kPathNotFound, Site::writerOpen);
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
}

int gTempCounter = 0;

// Writers holding a temporary file, for discardUnfinishedReports().
std::vector<TextWriter*> gUnfinished;

void discardAtExit() { TextWriter::discardUnfinishedReports(); }

}  // namespace

struct TextWriter::State {
  explicit State(TextWriter* owner) : owner(owner) {}

  TextWriter* owner;
  int fd = -1;             // the temporary file
  std::string target;      // the file that close() replaces
  std::string tempPath;    // beside the target, in the same directory
  std::string buffer;
  int tickets[2] = {0, 0};  // file_registry entries, 0 when unused

  void forget() {
    for (int& ticket : tickets) {
      if (ticket != 0) file_registry::remove(ticket);
      ticket = 0;
    }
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
    throw RunError(number, site);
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

  const ReportFile report = followLinks(hostPath(path, site));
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

  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tempPath = directory + "/.calloscn-" + std::to_string(getpid()) + "-" +
               std::to_string(gTempCounter++) + ".tmp";
    // 0666 is narrowed by the umask, as for any new file.
    fd = sys.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) failWith(errno, site);
    if (fd < 0 && attempt == 1000) throw RunError(kTooManyFiles, site);
  }
  s.fd = fd;
  s.target = target;
  s.tempPath = tempPath;
  if (existing) {
    // The replaced report keeps its owner where the process may set it, and
    // its permission bits.
    (void)sys.fchown(fd, existing->st_uid, existing->st_gid);
    if (sys.fchmod(fd, existing->st_mode & 0777) != 0) s.fail(errno, site);
  }
  s.buffer.reserve(kBufferSize);
  // A run that ends by exit() while a report is unfinished must not leave
  // the temporary file behind either.
  static const bool atExitRegistered = std::atexit(discardAtExit) == 0;
  (void)atExitRegistered;
  gUnfinished.push_back(this);
  s.tickets[0] = file_registry::add({dirSt.st_dev, dirSt.st_ino, name});
  if (existing) s.tickets[1] = file_registry::add({existing->st_dev, existing->st_ino, {}});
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
