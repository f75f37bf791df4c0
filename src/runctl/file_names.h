#pragma once
// The board's files as the lines on standard error name them for a sysop:
// the path as configured (glyph by glyph), the item of CALLOSCN.CFG that
// names it, and the path as found on this machine where that says more;
// the report a step of the run has in hand, and which reports it replaced.

#include <optional>
#include <string>
#include <string_view>

#include "reports/report_targets.h"
#include "runctl/run_steps.h"
#include "text/cp437.h"

namespace calloscn {

// The items of CALLOSCN.CFG that name the board's files.
inline constexpr int kCallerLogItem = 2;
inline constexpr int kPlainBulletinItem = 4;
inline constexpr int kColourBulletinItem = 5;
// In the place of an item: the file is a caller log of --log.
inline constexpr int kLogOption = -1;

// Bytes from the board's files, glyph by glyph, so that no control byte in
// them reaches the terminal.
std::string shown(std::string_view cp437, const GlyphTable& glyphs);

// A name of this machine's own (the board's directory, a mapped path): its
// bytes as they are, but no control byte.
std::string hostShown(std::string_view name);

// The path as hostPath maps it, or nothing where it does not map.
std::optional<std::string> mapped(std::string_view configured);


// The directory a host path lies in, as an absolute path.
std::string absoluteDirectoryOf(const std::string& host);

// A file of the board as the line names it: its role, the path as
// configured, the item of CALLOSCN.CFG that names it (or kLogOption), and
// the path as found here where that says more than the configured path
// does.
std::string fileName(std::string_view role, std::string_view configured, int item, const GlyphTable& glyphs);

// A report: its path, the item that names it, and what it is. A report is
// named by its path; the role is said only where the path is empty, or
// always for a file that the command line names (an option, no item).
struct NamedReport {
  std::string_view path;
  int item;
  std::string_view role;
  bool optionNamed = false;

  std::string name(const GlyphTable& glyphs) const {
    return fileName(path.empty() || optionNamed ? role : std::string_view(), path, item, glyphs);
  }
};

// A file of the run as a line names it where another would be written over
// it, or it over another: what it is, always, with its path and where it
// comes from ("the plain bulletin BULLS\STATPLN.BBS (item 4)").
std::string runFileName(const RunFile& file, const GlyphTable& glyphs);

// The caller log that the run has in hand (progress.logInHand), with the
// archive member being read: "caller log CALLERS.LOG (item 2)", "caller
// log OLD.ZIP (--log), member CALLERS.LOG", "standard input (--log -)".
std::string logInHandName(const RunProgress& progress, const GlyphTable& glyphs);

// A log that was read, as a line that gives one of its line numbers names
// it: "CALLERS.LOG", "OLD.ZIP(CALLERS.LOG)", "standard input".
std::string logReadName(const LogRead& read, const GlyphTable& glyphs);

// CALLOSCN.LOG, as the lines name it.
NamedReport statisticsLogReport();

// The report being written at the run's step (from the statistics log on).
NamedReport reportInHand(const RunProgress& progress);

// Which reports the run replaced before it ended, and which it kept as
// they were: they are written in this order, each replaced only once it
// is complete. "CALLOSCN.LOG was replaced, both bulletins kept".
std::string reportsClause(int replaced);

}  // namespace calloscn
