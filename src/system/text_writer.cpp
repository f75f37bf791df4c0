#include "system/text_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "system/file_registry.h"
#include "system/file_system_identity.h"
#include "system/paths.h"
#include "system/report_access.h"
#include "system/report_path.h"
#include "system/run_error.h"
#include "system/sysio.h"
#include "system/temporary_files.h"
#include "system/temporary_name.h"

// The bytes go to a temporary file beside the target, which close() flushes
// to disk and renames over the target. If anything fails, the writer is
// destroyed without close(), or the run is cut short by SIGINT, SIGTERM,
// SIGHUP or SIGQUIT, the temporary file is removed and the previous file
// stays as it was.
//
// The temporary file is ".calloscn-PID-RANDOM.tmp", created for the owner
// alone; it takes the old report's permission bits (or, for a new report,
// those of any new file under the umask the program started with) just
// before it replaces the target.
//
// A run as root writes a report whose path another user controls as that
// user (system/report_access.h): the temporary file is created, given its
// mode, renamed and removed with that user's file-system identity on this
// thread, taken for each of those steps and given back after it. The
// kernel then checks every one of them as the user's own, and the report
// belongs to the user.

namespace calloscn {

namespace {

// Reports are small; one write-out per 64 KiB keeps the calls few.
constexpr size_t kBufferSize = 64 * 1024;

// The process's file-creation mask as the program started. umask() tells
// it only by setting a new one, so it is read once, here, and set straight
// back.
const mode_t gStartUmask = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

// Writers holding a temporary file, for discardUnfinishedReports().
std::vector<TextWriter*> gUnfinished;

void discardAtExit() { TextWriter::discardUnfinishedReports(); }

// The file-system identity that the file work of a report is done with,
// taken for a scope: nothing to take on for the running user's own.
class WritingAs {
 public:
  explicit WritingAs(const ReportAccess& access) {
    if (access.kind == ReportAccess::Kind::otherUser) identity_.emplace(access.uid, access.gid, access.groups);
  }
  // False where the identity did not take: the step must not go on as root.
  bool held() const { return !identity_ || identity_->held(); }

 private:
  std::optional<FileSystemIdentity> identity_;
};

}  // namespace

struct TextWriter::State {
  explicit State(TextWriter* owner) : owner(owner) {}

  TextWriter* owner;
  int fd = -1;             // the temporary file
  int place = -1;          // its name's place in the signal cleanup's table
  std::string target;      // the file that close() replaces
  std::string tempPath;    // beside the target, in the same directory
  std::optional<struct stat> replaced;  // the file there now; nothing for a new report
  ReportAccess access;     // as whom the files are made, renamed and removed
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
    {
      const WritingAs as(access);
      sysCalls().unlink(tempPath.c_str());
    }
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

namespace {

// What open() refuses of any path before it looks at the file system's
// permissions: a path that more than one other user controls, or a target
// that is no regular file.
void refuseUnusableTarget(const ReportTarget& report, const ReportAccess& access) {
  if (access.kind == ReportAccess::Kind::refused) throw RunError(kPathFileAccessError, Site::writerOpen);
  if (report.existing && !S_ISREG(report.existing->st_mode)) throw RunError(kPathFileAccessError, Site::writerOpen);
}

// The identity of the directory a report goes in, or its run error (76
// when it is missing, 75 when it is no directory or closed).
struct stat directoryStat(const std::string& directory) {
  struct stat st {};
  if (sysCalls().stat(directory.c_str(), &st) != 0) throwFileError(errno, FileUse::writing, Site::writerOpen);
  return st;
}

}  // namespace

void TextWriter::checkPath(std::string_view path) {
  const ReportTarget report = followLinks(hostPath(path, Site::writerOpen));
  refuseUnusableTarget(report, reportAccess(report.controllers));
  if (!report.existing) directoryStat(directoryOf(report.path));
}

void TextWriter::open(std::string_view path) {
  State& s = *state_;
  const Site site = Site::writerOpen;
  if (s.fd >= 0) throw RunError(kFileAlreadyOpen, site);
  const SysCalls& sys = sysCalls();

  ReportTarget report = followLinks(hostPath(path, site));
  const std::string& target = report.path;
  const std::optional<struct stat>& existing = report.existing;
  ReportAccess access = reportAccess(report.controllers);
  refuseUnusableTarget(report, access);
  if (existing) {
    // The report will be a new file, but it is refused where the old one
    // could not have been written: a read-only file or file system. Asked
    // without opening it, so nothing watching the old report sees it
    // touched.
    if (sys.eaccess(target.c_str(), W_OK) != 0) throwFileError(errno, FileUse::writing, site);
    if (file_registry::contains({existing->st_dev, existing->st_ino, {}}))
      throw RunError(kFileAlreadyOpen, site);
  }
  std::string directory = directoryOf(target);
  std::string name = nameOf(target);
  const struct stat dirSt = directoryStat(directory);
  // A report must not be written while another object still reads or
  // writes the same file: two writers would each rename their own copy over
  // it and one report would silently vanish. So the writer asks the
  // registry, for the old file above and for the new name here, and answers
  // "File already open" instead.
  if (file_registry::contains({dirSt.st_dev, dirSt.st_ino, name})) throw RunError(kFileAlreadyOpen, site);

  // A run that ends by exit() while a report is unfinished must not leave
  // the temporary file behind either.
  static const bool atExitRegistered = std::atexit(discardAtExit) == 0;
  (void)atExitRegistered;
  TemporaryFile temporary{-1, {}, -1};
  {
    const WritingAs as(access);
    if (!as.held()) throw RunError(kPathFileAccessError, site, EPERM);
    // A temporary file that a run killed outright left behind is removed by
    // the next run that writes a report in its directory, when it is the
    // writing user's and its process is gone.
    removeStaleTemporaryFiles(directory, access.kind == ReportAccess::Kind::otherUser ? access.uid : geteuid());
    // At most 16 temporary files exist at a time (RunError 67 beyond); the
    // run writes one report at a time. A link planted by another user was
    // refused by followLinks.
    temporary = createTemporaryFile(directory, site);
  }
  s.fd = temporary.fd;
  s.tempPath = std::move(temporary.path);
  s.place = temporary.place;
  s.target = target;
  s.replaced = existing;
  s.access = std::move(access);
  s.buffer.reserve(kBufferSize);
  gUnfinished.push_back(this);
  s.tickets[0] = file_registry::add({dirSt.st_dev, dirSt.st_ino, name});
  if (existing) s.tickets[1] = file_registry::add({existing->st_dev, existing->st_ino, {}});
}

std::optional<FileIdentity> TextWriter::replacedFile(std::string_view path) {
  try {
    const ReportTarget report = followLinks(hostPath(path, Site::writerOpen));
    if (report.existing) return FileIdentity{report.existing->st_dev, report.existing->st_ino};
  } catch (const RunError&) {
    // open() meets the same error and raises it.
  }
  return std::nullopt;
}

std::optional<ReportAccess> TextWriter::accessFor(std::string_view path) {
  try {
    return reportAccess(followLinks(hostPath(path, Site::writerOpen)).controllers);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::optional<PlantedLink> TextWriter::plantedLinkFor(std::string_view path) {
  std::string host;
  try {
    host = hostPath(path, Site::writerOpen);
  } catch (const RunError&) {
    // Where the kernel itself refuses to follow a planted link, the
    // mapping stops at it (it looks for the next name in the link's
    // directory): the link is then looked for along the path as written.
    host = plainlyMapped(path);
  }
  return plantedLinkOn(std::move(host));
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
  const WritingAs as(s.access);
  if (!as.held()) s.fail(EPERM, site);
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
