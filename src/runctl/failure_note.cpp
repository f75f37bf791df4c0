#include "runctl/failure_note.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string_view>

#include "reports/statistics_log.h"
#include "text/item_reader.h"
#include "text/number_forms.h"
#include "system/paths.h"
#include "system/sysio.h"
#include "system/text_writer.h"

namespace calloscn {
namespace {

constexpr int kItemCount = 24;
constexpr int kCallerLogItem = 2;
constexpr int kNodeCountItem = 3;
constexpr int kPlainBulletinItem = 4;
constexpr int kColourBulletinItem = 5;
constexpr int kLeadInItem = 6;
constexpr int kClosingItem = 7;
constexpr int kFirstSpeedItem = 8;
constexpr int kLastSpeedItem = 15;

// ---------------------------------------------------------------------------
// Texts.

// Bytes from the board's files, glyph by glyph.
std::string shown(std::string_view cp437, const GlyphTable& glyphs) {
  std::string out;
  for (char c : cp437) out += glyphs[static_cast<unsigned char>(c)];
  return out;
}

// A name of this machine's own (the board's directory, a mapped path): its
// bytes as they are, but no control byte.
std::string hostShown(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// A value as read from a field: a whole number plainly, any other in the
// program's own print form.
std::string number(float value) {
  if (std::fabs(value) < 1e9f && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
  std::string text = textForm(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string lowerFirst(std::string text) {
  if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z')
    text.front() = static_cast<char>(text.front() - 'A' + 'a');
  return text;
}

// The system's reason for an errno, as strerror says it but in lower case,
// and in the words a sysop knows where those are plainer ("disk full").
// The table keeps the wording the same in every locale.
std::string systemReason(int error) {
  switch (error) {
    case ENOENT: return "no such file or directory";
    case ENOTDIR: return "not a directory";
    case EISDIR: return "is a directory";
    case EACCES: return "permission denied";
    case EPERM: return "operation not permitted";
    case EROFS: return "read-only file system";
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota exceeded";
    case EFBIG: return "file too large";
    case EMFILE:
    case ENFILE: return "too many open files";
    case EBUSY: return "device or resource busy";
    case ETXTBSY: return "text file busy";
    case ENAMETOOLONG: return "file name too long";
    case ELOOP: return "too many levels of symbolic links";
    case EIO: return "input/output error";
    default: return lowerFirst(std::strerror(error));
  }
}

// The run error's own message, for a failure that says no more.
std::string errorWords(const RunError& error) {
  return error.systemError != 0 ? systemReason(error.systemError) : lowerFirst(errorMessage(error.number));
}

// "(run error 75)" after a failure report, "(stop 76)" after a stop screen.
std::string outcome(const RunEnding& ending) {
  const std::string status = std::to_string(ending.status);
  return ending.screen == RunEnding::Screen::failureReport ? "(run error " + status + ")" : "(stop " + status + ")";
}

// Which reports the run replaced before it ended, and which it kept as
// they were: they are written in this order, each replaced only once it
// is complete.
std::string reportsClause(int replaced) {
  switch (replaced) {
    case 0: return "no report was replaced";
    case 1: return "CALLOSCN.LOG was replaced, both bulletins kept";
    case 2: return "CALLOSCN.LOG and the plain bulletin were replaced, the colour bulletin kept";
    default: return "all three reports were replaced";
  }
}

// ---------------------------------------------------------------------------
// Files.

// The path as hostPath maps it, or nothing where it does not map.
std::optional<std::string> mapped(std::string_view configured) {
  try {
    return hostPath(configured);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// The configured path as it reads on this machine before any name is
// looked up: the drive prefix dropped, "\" turned into "/".
std::string plainlyMapped(std::string_view configured) {
  std::string out(withoutDrive(configured));
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string currentDirectory() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

// The directory a host path lies in, as an absolute path.
std::string absoluteDirectoryOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return currentDirectory();
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  if (dir.front() == '/') return dir;
  return currentDirectory() + "/" + dir;
}

// A file of the board as the line names it: its role, the path as
// configured, the item of CALLOSCN.CFG that names it, and the path as found
// here where that says more than the configured path does.
//   caller log C:\SF\CALLERS.LOG (item 2)
//   callers.log (item 2, found as CALLERS.LOG)
std::string fileName(std::string_view role, std::string_view configured, int item, const GlyphTable& glyphs) {
  std::string name(role);
  if (!configured.empty()) {
    if (!name.empty()) name += ' ';
    name += shown(configured, glyphs);
  }
  std::string notes;
  if (item != 0) notes = "item " + std::to_string(item);
  if (const std::optional<std::string> host = mapped(configured); host && *host != plainlyMapped(configured)) {
    if (!notes.empty()) notes += ", ";
    notes += "found as " + hostShown(*host);
  }
  if (!notes.empty()) name += (name.empty() ? "(" : " (") + notes + ")";
  return name;
}

// What kind of file stands at a path that the program refused to read or
// replace because it is no regular file.
std::string notRegularFile(std::string_view configured) {
  struct stat st {};
  const std::optional<std::string> host = mapped(configured);
  if (host && stat(host->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "a directory, not a regular file";
    if (S_ISFIFO(st.st_mode)) return "a named pipe, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
  }
  return "not a regular file";
}

// The first character of a configured path that no path may hold.
std::string forbiddenCharacter(std::string_view configured, const GlyphTable& glyphs) {
  const std::optional<std::size_t> at = forbiddenCharacterAt(configured);
  if (!at) return "bad file name";
  if (static_cast<unsigned char>(configured[*at]) < 0x20) return "a control character is not allowed in a path";
  return "'" + shown(configured.substr(*at, 1), glyphs) + "' is not allowed in a path";
}

// Why opening, reading or writing a configured file failed.
std::string fileFault(const RunError& error, std::string_view configured, FileUse use, const GlyphTable& glyphs) {
  switch (error.number) {
    case kBadFileNameOrNumber:
      if (configured.empty()) return "the path is empty";
      break;
    case kBadFileName:
      if (error.systemError == 0) return forbiddenCharacter(configured, glyphs);
      break;
    case kPathNotFound:
      if (const std::string missing = missingDirectory(configured); !missing.empty()) {
        return "directory " + hostShown(missing) + " not found";
      }
      break;
    case kFileNotFound:
      if (use == FileUse::reading && error.systemError == ENOENT) {
        const std::optional<std::string> host = mapped(configured);
        return "no such file in " + hostShown(absoluteDirectoryOf(host ? *host : plainlyMapped(configured)));
      }
      break;
    case kPathFileAccessError:
      if (error.site == Site::readerLength) return "the file became shorter while it was read";
      if (error.systemError == 0) return notRegularFile(configured);
      break;
    default: break;
  }
  return errorWords(error);
}

// ---------------------------------------------------------------------------
// The steps.

std::string loadingCause(const RunProgress& progress, const RunError& error, const GlyphTable& glyphs) {
  const int item = progress.config.item;
  const std::string itemName = "CALLOSCN.CFG item " + std::to_string(item);
  if (error.site == Site::readerOpen || item == 0) {
    return fileName("", "CALLOSCN.CFG", 0, glyphs) + ": " + fileFault(error, "CALLOSCN.CFG", FileUse::reading, glyphs);
  }
  switch (error.number) {
    case kInputPastEndOfFile: {
      const int items = item - 1;
      return "CALLOSCN.CFG: " + std::to_string(items) + (items == 1 ? " item, " : " items, ") +
             std::to_string(kItemCount) + " needed";
    }
    case kIllegalFunctionCall: return itemName + ": longer than " + std::to_string(kMaxTextLength) + " characters";
    case kOverflow: {
      const bool single = item >= kFirstSpeedItem && item <= kLastSpeedItem;
      return itemName + ": \"" + shown(progress.config.numberText, glyphs) + "\" is out of range" +
             (single ? "" : " -32768 to 32767");
    }
    case kTypeMismatch:
      return itemName + ": \"" + shown(progress.config.numberText, glyphs) + "\" has a type mark that does not fit";
    default:
      if (error.site == Site::readerByte) return "CALLOSCN.CFG: " + errorWords(error);
      return itemName + ": " + errorWords(error);
  }
}

std::string derivingCause(const Settings& settings) {
  if (settings.leadInChoice > 5) {
    return "CALLOSCN.CFG item " + std::to_string(kLeadInItem) + ": lead-in choice " +
           std::to_string(settings.leadInChoice) + ", but 5 is the highest";
  }
  return "CALLOSCN.CFG item " + std::to_string(kClosingItem) + ": closing choice " +
         std::to_string(settings.closingChoice) + ", but 1 is the highest";
}

std::string fieldName(ScanFault::Field field) {
  switch (field) {
    case ScanFault::Field::hour: return "hour";
    case ScanFault::Field::node: return "node";
    case ScanFault::Field::speed: return "speed";
    case ScanFault::Field::month: return "month";
    case ScanFault::Field::day: return "day";
    case ScanFault::Field::year: return "year";
    case ScanFault::Field::none: break;
  }
  return "a field";
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The caller log's entry that ended the run: the line and what in it.
std::string entryCause(const Settings& settings, const ScanFault& fault, const RunEnding& ending,
                       const GlyphTable& glyphs) {
  std::string cause = shown(settings.callerLogPath, glyphs) + " line " + std::to_string(fault.place.line) + ": ";
  if (fault.kind == ScanFault::Kind::refusedItem) {
    return cause + "an item longer than " + std::to_string(kMaxTextLength) + " characters";
  }
  if (!ending.error) {
    cause += entryStopWords(fault, settings.nodeCount, glyphs);
  } else {
    cause += fieldName(fault.field);
    if (fault.field != ScanFault::Field::none) cause += " \"" + shown(trimmed(fault.piece), glyphs) + "\"";
    switch (ending.error->number) {
      case kOverflow: cause += " is out of range"; break;
      case kTypeMismatch: cause += " has a type mark that does not fit"; break;
      default: cause += ": " + errorWords(*ending.error); break;
    }
  }
  return cause;
}

// A report: its path, the item that names it, and what it is. A report is
// named by its path; the role is said only where the path is empty, or
// always for a file that the command line names (an option, no item).
struct Report {
  std::string_view path;
  int item;
  std::string_view role;
  bool optionNamed = false;

  std::string name(const GlyphTable& glyphs) const {
    return fileName(path.empty() || optionNamed ? role : std::string_view(), path, item, glyphs);
  }
};

// The report being written when the run ended.
Report reportInHand(const RunProgress& progress) {
  switch (progress.step) {
    case RunStep::statisticsLog: return {kStatisticsLogName, 0, "statistics log"};
    case RunStep::plainBulletin: return {progress.settings->plainBulletinPath, kPlainBulletinItem, "plain bulletin"};
    case RunStep::pictures: return {progress.extraPath, 0, "--png", true};
    case RunStep::jsonTallies: return {progress.extraPath, 0, "--json", true};
    default: return {progress.settings->colourBulletinPath, kColourBulletinItem, "colour bulletin"};
  }
}

// The report that would have replaced an input of the run.
std::string refusedReportCause(const RunProgress& progress, const RunError& error, const GlyphTable& glyphs) {
  const Settings& settings = *progress.settings;
  const Report reports[] = {{kStatisticsLogName, 0, "statistics log"},
                            {settings.plainBulletinPath, kPlainBulletinItem, "plain bulletin"},
                            {settings.colourBulletinPath, kColourBulletinItem, "colour bulletin"}};
  for (const auto& report : reports) {
    const std::optional<FileIdentity> replaced = TextWriter::replacedFile(report.path);
    if (!replaced) continue;
    const std::string name = report.name(glyphs);
    if (*replaced == progress.callerLog) {
      return name + ": would replace the caller log of item " + std::to_string(kCallerLogItem);
    }
    if (*replaced == settings.configFile) return name + ": would replace CALLOSCN.CFG";
  }
  return lowerFirst(errorMessage(error.number));
}

}  // namespace

std::string entryStopWords(const ScanFault& fault, int nodeCount, const GlyphTable& glyphs) {
  if (fault.field == ScanFault::Field::node) {
    return "node " + number(fault.value) + ", but item " + std::to_string(kNodeCountItem) + " allows " +
           std::to_string(nodeCount);
  }
  return "date " + shown(fault.date, glyphs) + " has " + fieldName(fault.field) + " " + number(fault.value);
}

std::string lineReads(const LinePlace& place, const GlyphTable& glyphs) {
  return "the line reads \"" + std::string(place.cutBefore ? "..." : "") + shown(place.text, glyphs) +
         (place.cutAfter ? "..." : "") + "\"";
}

std::string failureNote(const RunProgress& progress, const RunEnding& ending, const GlyphTable& glyphs) {
  if (ending.screen == RunEnding::Screen::none) return {};
  const std::optional<RunError>& error = ending.error;
  std::string line = "calloscn: ";
  std::string after;  // what follows the outcome
  if (progress.step == RunStep::loading || progress.settings == nullptr) {
    line += error ? loadingCause(progress, *error, glyphs) : "CALLOSCN.CFG";
  } else if (progress.step == RunStep::deriving && !error) {
    line += derivingCause(*progress.settings);
  } else if (progress.step == RunStep::scanning && progress.scanFault.kind != ScanFault::Kind::none) {
    line += entryCause(*progress.settings, progress.scanFault, ending, glyphs);
    if (progress.scanFault.kind == ScanFault::Kind::entry) after = "; " + lineReads(progress.scanFault.place, glyphs);
  } else if (progress.step == RunStep::scanning && !error) {
    // A stop whose entry could not be found again in the log.
    const Settings& settings = *progress.settings;
    line += fileName("caller log", settings.callerLogPath, kCallerLogItem, glyphs) +
            (ending.screen == RunEnding::Screen::nodeStop
                 ? ": an entry names a node above " + std::to_string(settings.nodeCount) + ", the number of item " +
                       std::to_string(kNodeCountItem)
                 : ": an entry is dated with a month below 1 or a day above 31");
  } else if (progress.step == RunStep::scanning && error) {
    const std::string_view log = progress.settings->callerLogPath;
    line +=
        fileName("caller log", log, kCallerLogItem, glyphs) + ": " + fileFault(*error, log, FileUse::reading, glyphs);
  } else if (progress.step == RunStep::checkingReports && error) {
    line += refusedReportCause(progress, *error, glyphs);
    after = "; " + reportsClause(progress.reportsReplaced);
  } else if (progress.step >= RunStep::statisticsLog && error) {
    const Report report = reportInHand(progress);
    line += report.name(glyphs) + ": " + fileFault(*error, report.path, FileUse::writing, glyphs);
    after = "; " + reportsClause(progress.reportsReplaced);
  } else {
    line += error ? errorWords(*error) : "the run was stopped";
  }
  return line + " " + outcome(ending) + after + "\n";
}

void writeFailureNote(Terminal& term, const RunProgress& progress, const RunEnding& ending) {
  if (ending.screen == RunEnding::Screen::none) return;
  term.writeBelowScreen(STDERR_FILENO, failureNote(progress, ending, localeGlyphs()));
}

// ---------------------------------------------------------------------------
// The line for a signal.

namespace {

// The line made ready, in two places: prepare() fills the one not in use
// and then switches, so the handler always finds a whole line.
struct SignalLine {
  static constexpr std::size_t kCapacity = 4096;
  char text[kCapacity];
  std::size_t split = 0;  // where the signal's name goes
  std::size_t length = 0;
};
SignalLine gSignalLines[2];
std::atomic<int> gSignalLineInUse{-1};  // -1: none ready
static_assert(std::atomic<int>::is_always_lock_free);

std::string_view signalWords(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT (interrupt)";
    case SIGTERM: return "SIGTERM (terminated)";
    case SIGHUP: return "SIGHUP (hangup)";
    case SIGQUIT: return "SIGQUIT (quit)";
    default: return "a signal";
  }
}

// The signal cleanup: write() only, from the line made ready.
void writeSignalLine() {
  const int inUse = gSignalLineInUse.load(std::memory_order_acquire);
  if (inUse < 0) return;
  const SignalLine& line = gSignalLines[inUse];
  const int saved = errno;
  writeAll(STDERR_FILENO, {line.text, line.split});
  writeAll(STDERR_FILENO, signalWords(SignalCleanup::handledSignal()));
  writeAll(STDERR_FILENO, {line.text + line.split, line.length - line.split});
  errno = saved;
}

// The file the run has in hand at its step.
std::string fileInHand(const RunProgress& progress, const GlyphTable& glyphs) {
  if (progress.settings == nullptr || progress.step <= RunStep::deriving) return "CALLOSCN.CFG";
  switch (progress.step) {
    case RunStep::scanning: return fileName("caller log", progress.settings->callerLogPath, kCallerLogItem, glyphs);
    case RunStep::checkingReports: return Report{kStatisticsLogName, 0, "statistics log"}.name(glyphs);
    default: return reportInHand(progress).name(glyphs);
  }
}

}  // namespace

SignalNote::SignalNote(const Terminal& term)
    : term_(term), glyphs_(localeGlyphs()), cleanup_(writeSignalLine) {}

SignalNote::~SignalNote() { gSignalLineInUse.store(-1, std::memory_order_release); }

void SignalNote::prepare(const RunProgress& progress) {
  std::string head =
      term_.leadBelowScreen(STDERR_FILENO) + "calloscn: " + fileInHand(progress, glyphs_) + ": ended by ";
  std::string tail = progress.step >= RunStep::checkingReports ? "; " + reportsClause(progress.reportsReplaced) : "";
  tail += '\n';
  if (head.size() + tail.size() > SignalLine::kCapacity) head.resize(SignalLine::kCapacity - tail.size());
  const int inUse = gSignalLineInUse.load(std::memory_order_relaxed);
  SignalLine& line = gSignalLines[inUse == 0 ? 1 : 0];
  std::memcpy(line.text, head.data(), head.size());
  std::memcpy(line.text + head.size(), tail.data(), tail.size());
  line.split = head.size();
  line.length = head.size() + tail.size();
  gSignalLineInUse.store(inUse == 0 ? 1 : 0, std::memory_order_release);
}

}  // namespace calloscn
