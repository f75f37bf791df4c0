/*
 * Builds the wording for files in the messages of a run: which log, report, output or input is
 * meant, how it was configured and what it was found as. Configured names go through shown, glyph
 * by glyph, while names from this machine go through hostShown. fileName joins role, name and
 * notes, and the functions for the log in hand and for a run's files build on it. What is in hand
 * is read from RunProgress, so a name is only as right as the step and log index kept there.
 */
#include "runctl/file_names.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reports/statistics_log.h"
#include "system/paths.h"

namespace calloscn {
namespace {

// Falls back to "." when the directory cannot be read, so a message can still be put together. A
// path too long for the buffer (ERANGE) doubles it, 4096 to 8192 and so on, and tries again.
std::string currentDirectory() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    dir.resize(dir.size() * 2);
  }
  // Cuts the buffer at the terminator getcwd wrote; otherwise the padding zeros would end up in
  // the message.
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

}  // namespace

std::string shown(std::string_view cp437, const GlyphTable& glyphs) {
  std::string out;
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (char c : cp437) out += glyphs[static_cast<unsigned char>(c)];
  return out;
}

// Replaces control bytes one for one with '?'. Bytes from 0x80 up stay as they are, so UTF-8 names
// come through; without the cast a signed char would count them as below 0x20.
std::string hostShown(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// Turns a RunError from the path lookup into nothing, so that explaining one failure does not
// raise another.
std::optional<std::string> mapped(std::string_view configured) {
  try {
    return hostPath(configured);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// Works on the text alone and does not look at the disk: with /bbs as current directory,
// "LOGS/A.LOG" gives "/bbs/LOGS", "A.LOG" gives "/bbs" and "/A.LOG" gives "/".
std::string absoluteDirectoryOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return currentDirectory();
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  if (dir.front() == '/') return dir;
  return currentDirectory() + "/" + dir;
}

// Such as:
//   caller log C:\SF\CALLERS.LOG (item 2)
//   callers.log (item 2, found as CALLERS.LOG)
//   caller log CALLERS.LOG.1 (--log)
std::string fileName(std::string_view role, std::string_view configured, int item, const GlyphTable& glyphs) {
  std::string name(role);
  if (!configured.empty()) {
    if (!name.empty()) name += ' ';
    name += shown(configured, glyphs);
  }
  std::string notes;
  if (item == kLogOption) notes = "--log";
  if (item > 0) notes = "item " + std::to_string(item);
  // Tells the found name only where it differs from the plain mapping, as when callers.log is
  // found as CALLERS.LOG.
  if (const std::optional<std::string> host = mapped(configured); host && *host != plainlyMapped(configured)) {
    if (!notes.empty()) notes += ", ";
    notes += "found as " + hostShown(*host);
  }
  if (!notes.empty()) name += (name.empty() ? "(" : " (") + notes + ")";
  return name;
}

std::string logInHandName(const RunProgress& progress, const GlyphTable& glyphs) {
  // An index beyond the sources means no log is in hand; the configured path then stands in, or
  // bare words while there are no settings.
  if (progress.logInHand >= progress.logSources.size()) {
    if (progress.settings == nullptr) return "caller log";
    return fileName("caller log", progress.settings->callerLogPath, kCallerLogItem, glyphs);
  }
  const LogSource& log = progress.logSources[progress.logInHand];
  std::string name = log.standardInput ? std::string("standard input (--log -)")
                                       : fileName("caller log", log.path,
                                                  progress.logsNamed ? kLogOption : kCallerLogItem, glyphs);
  // The member being read when the run ended, if the log in hand is an
  // archive's.
  if (!progress.decodeFault.member.empty()) {
    // The decoder's fault names its member itself, so it goes before the last log read.
    name += ", member " + shown(progress.decodeFault.member, glyphs);
  } else if (!progress.logs.empty() && progress.logs.back().source == progress.logInHand &&
             !progress.logs.back().member.empty()) {
    // Used only when the last log read came from the source in hand; otherwise a member of an
    // earlier archive would be named.
    name += ", member " + shown(progress.logs.back().member, glyphs);
  }
  return name;
}

std::string logReadName(const LogRead& read, const GlyphTable& glyphs) { return shown(read.name(), glyphs); }

NamedReport statisticsLogReport() { return {kStatisticsLogName, 0, "statistics log"}; }

// Steps without a case of their own fall to the colour bulletin, so the caller must have checked
// the step first. The bulletin cases need progress.settings to be set.
NamedReport reportInHand(const RunProgress& progress) {
  switch (progress.step) {
    case RunStep::statisticsLog: return statisticsLogReport();
    case RunStep::plainBulletin: return {progress.settings->plainBulletinPath, kPlainBulletinItem, "plain bulletin"};
    // This step serves several options, so the name comes from progress; the writing steps below
    // each have a fixed one.
    case RunStep::checkingOutputs: return {progress.extraPath, 0, progress.extraOption, true};
    case RunStep::pictures: return {progress.extraPath, 0, "--png", true};
    case RunStep::jsonTallies: return {progress.extraPath, 0, "--json", true};
    case RunStep::htmlPage: return {progress.extraPath, 0, "--html", true};
    default: return {progress.settings->colourBulletinPath, kColourBulletinItem, "colour bulletin"};
  }
}

// Such as:
//   the plain bulletin BULLS\STATPLN.BBS (item 4)
//   the colour bulletin's picture pics/STATCLR.png (--png pics)
std::string runFileName(const RunFile& file, const GlyphTable& glyphs) {
  using Role = RunFile::Role;
  switch (file.role) {
    case Role::callerLog: return fileName("the caller log", file.path, kCallerLogItem, glyphs);
    case Role::namedLog:
      // "-" is the path runInputs gives standard input, which has no file to look up.
      if (file.path == "-") return "standard input (--log -)";
      return fileName("the caller log", file.path, kLogOption, glyphs);
    case Role::configFile:
    case Role::lockFile: return fileName("", file.path, 0, glyphs);
    case Role::statisticsLog: return fileName("the statistics log", file.path, 0, glyphs);
    case Role::plainBulletin: return fileName("the plain bulletin", file.path, kPlainBulletinItem, glyphs);
    case Role::colourBulletin: return fileName("the colour bulletin", file.path, kColourBulletinItem, glyphs);
    case Role::jsonTallies: return fileName("--json", file.path, 0, glyphs);
    case Role::htmlPage: return fileName("--html", file.path, 0, glyphs);
    case Role::plainPicture:
    case Role::colourPicture: break;
  }
  // Only the two picture roles get here, as the other cases return.
  std::string name = file.role == Role::plainPicture ? "the plain" : "the colour";
  name += " bulletin's picture " + shown(file.path, glyphs) + " (--png " + shown(file.pictureDir, glyphs);
  // The same note as in fileName, written here because it belongs inside the parentheses already
  // opened for --png.
  if (const std::optional<std::string> host = mapped(file.path); host && *host != plainlyMapped(file.path)) {
    name += ", found as " + hostShown(*host);
  }
  return name + ")";
}

// A count is enough because the wording takes the reports in a fixed order: statistics log, plain
// bulletin, colour bulletin. So 2 means that only the colour bulletin was kept.
std::string reportsClause(int replaced) {
  switch (replaced) {
    case 0: return "no report was replaced";
    case 1: return "CALLOSCN.LOG was replaced, both bulletins kept";
    case 2: return "CALLOSCN.LOG and the plain bulletin were replaced, the colour bulletin kept";
    default: return "all three reports were replaced";
  }
}

}  // namespace calloscn
