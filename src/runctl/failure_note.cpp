#include "runctl/failure_note.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "reports/bulletin_picture.h"
#include "reports/report_targets.h"
#include "runctl/file_names.h"
#include "runctl/path_refusal.h"
#include "text/item_reader.h"
#include "text/number_forms.h"
#include "system/paths.h"
#include "system/sysio.h"

// The stop screens and the failure report name only a number; a nightly
// job's log then says nothing a sysop can act on. The line says, in a
// sysop's words, which file it was (as configured, and as found on this
// machine where that says more), which item of CALLOSCN.CFG names it, the
// caller log's line and the entry's text, the value at fault, the system's
// reason, and which reports were replaced and which kept:
//
//   calloscn: CALLERS.LOG line 77: node 5, but item 3 allows 4 (stop 1); the line reads "..."; --skip-bad leaves
//   such entries out
//   calloscn: BULLS\STATPLN.BBS (item 4): permission denied (run error 75); CALLOSCN.LOG was replaced, both bulletins
//   kept
//
// The run sequence keeps a RunProgress as it goes (runctl/run_steps.h);
// the exception that ended the run says the rest. A run cut short by a
// signal has its own line (runctl/signal_note.h).

namespace calloscn {
namespace {

constexpr int kItemCount = 24;
constexpr int kNodeCountItem = 3;
constexpr int kLeadInItem = 6;
constexpr int kClosingItem = 7;
constexpr int kFirstSpeedItem = 8;
constexpr int kLastSpeedItem = 15;

// ---------------------------------------------------------------------------
// Texts.

// The end of the line for a node or date stop: a nightly run need not stop
// at such an entry.
constexpr std::string_view kSkipBadHint = "; --skip-bad leaves such entries out";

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

// ---------------------------------------------------------------------------
// Files.

// What kind of file stands at a path that the program refused to read or
// replace because it is no regular file.
std::string notRegularFile(std::string_view configured) {
  struct stat st {};
  const std::optional<std::string> host = mapped(configured);
  static constexpr std::string_view kNotRegular = "not a regular file";
  std::string_view kind;
  if (host && stat(host->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) kind = "a directory";
    if (S_ISFIFO(st.st_mode)) kind = "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) kind = "a device";
    if (S_ISSOCK(st.st_mode)) kind = "a socket";
  }
  if (kind.empty()) return std::string(kNotRegular);
  return std::string(kind) + ", " + std::string(kNotRegular);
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
      if (error.site == reader_site::length && error.systemError == 0) return "the file became shorter while it was read";
      if (use == FileUse::writing) {
        if (std::optional<std::string> refusal = reportPathFault(error, configured)) return *refusal;
      }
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
  if (error.site == reader_site::open || item == 0) {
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
      if (error.site == reader_site::byte) return "CALLOSCN.CFG: " + errorWords(error);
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
std::string entryCause(const RunProgress& progress, const ScanFault& fault, const RunEnding& ending,
                       const GlyphTable& glyphs) {
  const Settings& settings = *progress.settings;
  const std::string log = fault.log < progress.logs.size() ? logReadName(progress.logs[fault.log], glyphs)
                                                           : shown(settings.callerLogPath, glyphs);
  std::string cause = log + " line " + std::to_string(fault.place.line) + ": ";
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

// An output as the line names it where it would have replaced an input: a
// report by its path, an extra output with its option.
std::string outputName(const RunFile& output, const GlyphTable& glyphs) {
  switch (output.role) {
    case RunFile::Role::statisticsLog: return statisticsLogReport().name(glyphs);
    case RunFile::Role::plainBulletin:
      return NamedReport{output.path, kPlainBulletinItem, "plain bulletin"}.name(glyphs);
    case RunFile::Role::colourBulletin:
      return NamedReport{output.path, kColourBulletinItem, "colour bulletin"}.name(glyphs);
    default: return runFileName(output, glyphs);
  }
}

// The output that would have replaced an input of the run.
std::string refusedOutputCause(const RunProgress& progress, const RunError& error, const GlyphTable& glyphs) {
  if (!progress.clash) return lowerFirst(errorMessage(error.number));
  const TargetClash& clash = *progress.clash;
  const std::string name = outputName(clash.output, glyphs);
  if (clash.replaced.role == RunFile::Role::callerLog) {
    return name + ": would replace the caller log of item " + std::to_string(kCallerLogItem);
  }
  return name + ": would replace " + runFileName(clash.replaced, glyphs);
}

// The output of --json or --png whose check ended the run before anything
// was read: its path, what it would replace, or the picture library.
std::string outputCheckCause(const RunProgress& progress, const RunError& error, const GlyphTable& glyphs) {
  if (error.site == picture_site::load) {
    return "picture library " + hostShown(pictureLibraryPath()) + ": " + hostShown(progress.pictureLibraryFault);
  }
  if (error.number == kFileAlreadyOpen && progress.clash) return refusedOutputCause(progress, error, glyphs);
  const NamedReport output = reportInHand(progress);
  // A picture is named by the directory of --png; a link or a controller
  // on the picture's own path explains a refusal.
  if (!progress.extraFile.empty() && progress.extraFile != output.path) {
    if (std::optional<std::string> refusal = reportPathFault(error, progress.extraFile)) {
      return output.name(glyphs) + ": " + *refusal;
    }
  }
  return output.name(glyphs) + ": " + fileFault(error, output.path, FileUse::writing, glyphs);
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
  if (ending.screen == RunEnding::Screen::refused && progress.clash) {
    return "calloscn: " + runFileName(progress.clash->output, glyphs) + " would replace " +
           runFileName(progress.clash->replaced, glyphs) + "; nothing was written\n";
  }
  const std::optional<RunError>& error = ending.error;
  std::string line = "calloscn: ";
  std::string after;  // what follows the outcome
  if (progress.step == RunStep::loading || progress.settings == nullptr) {
    line += error ? loadingCause(progress, *error, glyphs) : "CALLOSCN.CFG";
  } else if (progress.step == RunStep::deriving && !error) {
    line += derivingCause(*progress.settings);
  } else if (progress.step == RunStep::checkingOutputs && error) {
    line += outputCheckCause(progress, *error, glyphs);
    after = "; " + reportsClause(progress.reportsReplaced);
  } else if (progress.step == RunStep::scanning && progress.scanFault.kind != ScanFault::Kind::none) {
    line += entryCause(progress, progress.scanFault, ending, glyphs);
    if (progress.scanFault.kind == ScanFault::Kind::entry) after = "; " + lineReads(progress.scanFault.place, glyphs);
    if (!error) after += kSkipBadHint;
  } else if (progress.step == RunStep::scanning && !error) {
    // A stop whose entry could not be found again in the log.
    const Settings& settings = *progress.settings;
    line += logInHandName(progress, glyphs) +
            (ending.screen == RunEnding::Screen::nodeStop
                 ? ": an entry names a node above " + std::to_string(settings.nodeCount) + ", the number of item " +
                       std::to_string(kNodeCountItem)
                 : ": an entry is dated with a month below 1 or a day above 31");
    after = kSkipBadHint;
  } else if (progress.step == RunStep::scanning && error && !progress.decodeFault.reason.empty()) {
    // A log that could not be decoded: the decoder's reason.
    line += logInHandName(progress, glyphs) + ": " + hostShown(progress.decodeFault.reason);
    after = "; " + reportsClause(progress.reportsReplaced);
  } else if (progress.step == RunStep::scanning && error) {
    const std::size_t source = progress.logInHand;
    const std::string_view log =
        source < progress.logSources.size() ? std::string_view(progress.logSources[source].path) : std::string_view();
    line += logInHandName(progress, glyphs) + ": " + fileFault(*error, log, FileUse::reading, glyphs);
  } else if (progress.step == RunStep::checkingReports && error) {
    line += refusedOutputCause(progress, *error, glyphs);
    after = "; " + reportsClause(progress.reportsReplaced);
  } else if (progress.step >= RunStep::statisticsLog && error) {
    const NamedReport report = reportInHand(progress);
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

}  // namespace calloscn
