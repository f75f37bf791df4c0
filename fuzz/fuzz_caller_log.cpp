// The whole analysis and the three reports on any caller log, with a fixed
// configuration: reports written, a stop, or a RunError.
//
// The scan takes shortcuts for speed: whole plain stretches of the buffer
// instead of single items, a wide marker search, table lookups for plain
// digit pieces and dates, a cache of speed pieces. Each input is therefore
// scanned three times and the results must agree exactly (the counts, and
// how the scan ended):
//   - by a plain scan written here from the item and entry rules alone:
//     item by item, every marker found by a plain search, every piece read
//     by the number rule, every date by the weekday formula;
//   - by the program's scan, reading the file as the file system gives it;
//   - by the program's scan, every read cut to a few bytes, so that plain
//     stretches and items end at every possible place in the buffer.
//
// A scan through an entry filter (a window of days, bad entries left out)
// is held to a plain scan written from the filter's rules in the same way.
//
// The scan in parts on several threads must give exactly what one reader
// from start to end gives. Every input is therefore also scanned in small
// parts (so that stops, run errors, quotes, NULs, CTRL-Z and overlong
// items fall at and across the cuts), and held to the scan by one
// reader on everything a scan gives: the counts, how it ended (the stop's
// screen, the run error's number and site), every cell of the console and
// its cursor, the fault and its place, the speeds and days noted (when the
// whole log was read: only then is anything told of them), and what the
// filter left out, the bad entries kept with their places. This is done
// without and with observations, and through the filter without and with
// them, on the file itself.
//
// Input layout: byte 0 says how often the rest is repeated to make the log
// (1 ... 16 times, so that lines pass the 32767-byte item limit and entries
// run into the thousands) and, in its high bits, the size of the short
// reads (1 ... 16 bytes times 4); the rest is the log's contents. The size
// of the parts (1 ... 256 bytes, or as many as cut a longer log into 1024)
// and the threads (2 ... 4) come from a hash of the whole input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "analysis/caller_log_scan.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/scan_plan.h"
#include "analysis/weekday.h"
#include "fuzz_support.h"
#include "reports/bulletin.h"
#include "reports/bulletin_figures.h"
#include "reports/statistics_log.h"
#include "runctl/config.h"
#include "text/item_reader.h"
#include "text/number_forms.h"
#include "system/log_decoder.h"
#include "system/run_error.h"
#include "runctl/progress_screen.h"
#include "system/sysio.h"

namespace {

using namespace calloscn;

// How a scan ended: 0 at the end of the log, 1000 + the field for a stop,
// the error number for a RunError.
struct Result {
  Tallies tallies;
  int ending = 0;
  bool operator==(const Result& o) const {
    return ending == o.ending && tallies.callsByHour == o.tallies.callsByHour &&
           tallies.callsByDay == o.tallies.callsByDay && tallies.callsByBaud == o.tallies.callsByBaud &&
           tallies.callersSeen == o.tallies.callersSeen && tallies.acceptedCalls == o.tallies.acceptedCalls;
  }
};

template <typename Scan>
Result scanWith(Scan scan) {
  Result r;
  try {
    scan(r.tallies);
  } catch (const EntryStop& stop) {
    r.ending = 1000 + static_cast<int>(stop.field);
  } catch (const RunError& e) {
    r.ending = e.number;
  }
  return r;
}

std::string_view piece(std::string_view item, std::size_t pos, std::size_t length) {
  return pos >= item.size() ? std::string_view() : item.substr(pos, length);
}

constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// One entry by the rules, at 0-based marker position p of its item. The
// places of the pieces are written out here rather than taken from the
// scan's entry layout, so that a slip there shows as a difference.
void plainEntry(const ScanSettings& s, std::string_view item, std::size_t p, Tallies& t) {
  ++t.callersSeen;
  const int hour = roundToInteger(readNumber(piece(item, p + 10, 2)));
  if (hour >= 0 && hour <= 23) ++t.callsByHour[static_cast<std::size_t>(hour)];
  const int node = roundToInteger(readNumber(piece(item, p + 42, 2)));
  if (node > s.nodeCount) throw EntryStop{ScanFault::Field::node, static_cast<float>(node)};
  const float baud = toSingle(readNumber(piece(item, p + 47, 6)));
  if (baud == 0 || std::find(s.baudRates.begin(), s.baudRates.end(), baud) == s.baudRates.end()) return;
  const float month = toSingle(readNumber(piece(item, p + 22, 2)));
  const float day = toSingle(readNumber(piece(item, p + 25, 2)));
  const float year = yearOfPiece(readNumber(piece(item, p + 28, 2)));
  if (!(month >= 1)) throw EntryStop{ScanFault::Field::month, month};
  if (day > 31) throw EntryStop{ScanFault::Field::day, day};
  const Weekday weekday = weekdayOf(month, day, year);
  for (std::size_t d = 0; d < 7; ++d) {
    if (weekday.name == kDayNames[d]) ++t.callsByDay[d];
  }
  for (std::size_t k = 0; k < 8; ++k) {
    if (s.baudRates[k] == baud) ++t.callsByBaud[k];
  }
  ++t.acceptedCalls;
}

void plainScan(const ScanSettings& s, Tallies& t) {
  ItemReader log;
  log.open(s.callerLogPath);
  while (!log.atEnd()) {
    const std::string_view item = log.readTextView();
    for (std::size_t p = item.find(kMarker); p != std::string_view::npos; p = item.find(kMarker, p + 1)) {
      plainEntry(s, item, p, t);
    }
  }
}

// The day of an entry's date pieces when each lies whole in the item and
// holds blanks and digits alone, by the calendar's rules; 0 for any other.
int digitsOnly(std::string_view piece) {
  int value = 0;
  for (const char c : piece) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else if (c != ' ') {
      return -1;
    }
  }
  return value;
}

std::int32_t plainDay(std::string_view item, std::size_t p) {
  if (p + 30 > item.size()) return 0;
  const int month = digitsOnly(item.substr(p + 22, 2));
  const int day = digitsOnly(item.substr(p + 25, 2));
  const int yearPiece = digitsOnly(item.substr(p + 28, 2));
  if (month < 1 || month > 12 || day < 1 || yearPiece < 0) return 0;
  const int year = (yearPiece <= 68 ? 2000 : 1900) + yearPiece;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > monthDays[month - 1]) return 0;
  return year * 10000 + month * 100 + day;
}

// What a filtered scan left out, besides the tallies.
struct LeftOut {
  std::int64_t outside = 0;
  std::int64_t bad = 0;
  bool operator==(const LeftOut& o) const { return outside == o.outside && bad == o.bad; }
};

constexpr std::int32_t kWindowFirst = 19950101;
constexpr std::int32_t kWindowLast = 20001231;

// One entry through the filter: a node above the count, or a month below 1
// or a day above 31 on an accepted entry, is left out as bad; any other
// entry dated outside the window is counted by nothing but the entries read.
void filteredEntry(const ScanSettings& s, std::string_view item, std::size_t p, Tallies& t, LeftOut& left) {
  ++t.callersSeen;
  const int hour = roundToInteger(readNumber(piece(item, p + 10, 2)));
  const int node = roundToInteger(readNumber(piece(item, p + 42, 2)));
  if (node > s.nodeCount) {
    ++left.bad;
    return;
  }
  const float baud = toSingle(readNumber(piece(item, p + 47, 6)));
  const bool accepted = baud != 0 && std::find(s.baudRates.begin(), s.baudRates.end(), baud) != s.baudRates.end();
  const std::int32_t day = plainDay(item, p);
  const bool inWindow = day >= kWindowFirst && day <= kWindowLast;
  if (!accepted) {
    if (!inWindow) {
      ++left.outside;
    } else if (hour >= 0 && hour <= 23) {
      ++t.callsByHour[static_cast<std::size_t>(hour)];
    }
    return;
  }
  const float month = toSingle(readNumber(piece(item, p + 22, 2)));
  const float dayOfMonth = toSingle(readNumber(piece(item, p + 25, 2)));
  const float year = yearOfPiece(readNumber(piece(item, p + 28, 2)));
  if (!(month >= 1) || dayOfMonth > 31) {
    ++left.bad;
    return;
  }
  const Weekday weekday = weekdayOf(month, dayOfMonth, year);
  if (!inWindow) {
    ++left.outside;
    return;
  }
  if (hour >= 0 && hour <= 23) ++t.callsByHour[static_cast<std::size_t>(hour)];
  for (std::size_t d = 0; d < 7; ++d) {
    if (weekday.name == kDayNames[d]) ++t.callsByDay[d];
  }
  for (std::size_t k = 0; k < 8; ++k) {
    if (s.baudRates[k] == baud) ++t.callsByBaud[k];
  }
  ++t.acceptedCalls;
}

void filteredScan(const ScanSettings& s, Tallies& t, LeftOut& left) {
  ItemReader log;
  log.open(s.callerLogPath);
  while (!log.atEnd()) {
    const std::string_view item = log.readTextView();
    for (std::size_t p = item.find(kMarker); p != std::string_view::npos; p = item.find(kMarker, p + 1)) {
      filteredEntry(s, item, p, t, left);
    }
  }
}

// The log served from memory in short reads; only one file is open at a
// time, so the descriptor is not needed.
std::string gLog;
std::size_t gReadSize = 1;
std::size_t gOffset = 0;

ssize_t shortRead(int, void* buf, std::size_t count) {
  const std::size_t n = std::min({count, gReadSize, gLog.size() - gOffset});
  std::memcpy(buf, gLog.data() + gOffset, n);
  gOffset += n;
  return static_cast<ssize_t>(n);
}

// Everything a scan gives, for holding the scan in parts to the scan by
// one reader.
struct Outcome {
  Result result;
  Site site = Site::unknown;  // a RunError's
  Console con;  // the progress as run control draws it
  ScanFault fault;
  ScanObservations seen;
  LeftOutEntries leftOut;
};

Outcome scanOutcome(ScanSettings s, const ScanPlan& plan, bool noting, const EntryFilter* filter) {
  s.plan = plan;
  Outcome out;
  clearScreen(out.con);
  ProgressScreen screen(out.con, nullptr);
  try {
    scanCallerLog(s, out.result.tallies, screen,
                  {.observations = noting ? &out.seen : nullptr,
                   .fault = &out.fault,
                   .filter = filter,
                   .leftOut = filter ? &out.leftOut : nullptr});
  } catch (const EntryStop& stop) {
    out.result.ending = 1000 + static_cast<int>(stop.field);
  } catch (const RunError& e) {
    out.result.ending = e.number;
    out.site = e.site;
  }
  return out;
}

// Equal values, or both not a number.
bool sameValue(float a, float b) { return a == b || (a != a && b != b); }

bool sameSpeeds(const std::map<float, std::int64_t>& a, const std::map<float, std::int64_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return sameValue(x.first, y.first) && x.second == y.second;
  });
}

bool samePlace(const LinePlace& a, const LinePlace& b) {
  return a.line == b.line && a.text == b.text && a.cutBefore == b.cutBefore && a.cutAfter == b.cutAfter;
}

bool sameFault(const ScanFault& a, const ScanFault& b) {
  return a.kind == b.kind && samePlace(a.place, b.place) && a.field == b.field && a.piece == b.piece &&
         a.date == b.date && sameValue(a.value, b.value);
}

bool sameScreen(const Console& a, const Console& b) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      if (a.at(r, c).ch != b.at(r, c).ch || a.at(r, c).attr != b.at(r, c).attr) return false;
    }
  }
  return a.row == b.row && a.column == b.column && a.attr == b.attr && a.beeps == b.beeps;
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
  if (!(a.result == b.result) || a.site != b.site || !sameScreen(a.con, b.con) || !sameFault(a.fault, b.fault)) {
    return false;
  }
  // What a scan notes is complete only when it read the whole log; a run
  // that ended early never tells of it.
  if (a.result.ending == 0 &&
      (!sameSpeeds(a.seen.uncountedSpeeds, b.seen.uncountedSpeeds) ||
       !sameSpeeds(a.seen.countedSpeeds, b.seen.countedSpeeds) || a.seen.earliestDay != b.seen.earliestDay ||
       a.seen.latestDay != b.seen.latestDay)) {
    return false;
  }
  return a.leftOut.outsideWindow == b.leftOut.outsideWindow && a.leftOut.badEntries == b.leftOut.badEntries &&
         std::equal(a.leftOut.bad.begin(), a.leftOut.bad.end(), b.leftOut.bad.begin(), b.leftOut.bad.end(), sameFault);
}

// Whether the log at path is read as plain text, as its first bytes say.
bool plainLog(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool plain = false;
  try {
    plain = LogDecoder(fd, true).kind() == LogKind::plain;
  } catch (const RunError&) {
  }
  close(fd);
  return plain;
}

// FNV-1a of the input, for the choices that its layout leaves free.
std::uint64_t hashOf(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t k = 0; k < size; ++k) h = (h ^ data[k]) * 0x100000001b3ull;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from < 32 && from <= size; ++from) {
    std::size_t fast = findMarker(whole, from);
    std::size_t plain = whole.find(kMarker, from);
    while (fast == plain && fast != std::string_view::npos) {
      fast = findMarker(whole, fast + 1);
      plain = whole.find(kMarker, plain + 1);
    }
    if (fast != plain) std::abort();
  }

  gLog.clear();
  for (int r = 0, repeats = 1 + (data[0] & 15); r < repeats; ++r) gLog.append(whole.substr(1));
  fuzzing::writeFile("CALLERS.LOG", reinterpret_cast<const std::uint8_t*>(gLog.data()), gLog.size());
  // A log that begins as a compressed or archived one does is the
  // decoder's, which its own tests hold to its formats; the plain scan
  // below is the reference only for a plain log.
  if (!plainLog("CALLERS.LOG")) return 0;
  // The reports are replaced thousands of times a second here; flushing
  // each to the disk would only slow the search.
  SysCallsGuard guard;
  sysCalls().fsync = [](int) { return 0; };
  Settings settings;
  settings.bbsName = "Fuzz Board";
  settings.callerLogPath = "CALLERS.LOG";
  settings.nodeCount = 9;
  settings.plainBulletinPath = "PLAIN.BBS";
  settings.colourBulletinPath = "COLOUR.BBS";
  settings.leadInChoice = 3;
  settings.closingChoice = 1;
  settings.baudRates = {300, 2400, 9600, 14400, 0, 28800, 2400, 115200};
  settings.colourChoices = {1, 2, 3, 4, 5, 6, 7, 8, 15};
  const ScanSettings scan = settings.scanSettings();
  const ReportSettings reports = settings.reportSettings(deriveCodeStrings(settings));

  const Result reference = scanWith([&](Tallies& t) { plainScan(scan, t); });
  Console con;
  clearScreen(con);
  ProgressScreen screen(con, nullptr);
  const Result scanned = scanWith([&](Tallies& t) { scanCallerLog(scan, t, screen); });
  if (!(scanned == reference)) std::abort();
  {
    SysCallsGuard shortReads;
    sysCalls().read = shortRead;
    gReadSize = 4 * (1 + (data[0] >> 4));
    gOffset = 0;
    Console other;
    clearScreen(other);
    ProgressScreen otherScreen(other, nullptr);
    const Result pieces = scanWith([&](Tallies& t) { scanCallerLog(scan, t, otherScreen); });
    if (!(pieces == reference)) std::abort();
  }

  {
    // A scan that notes what it sees counts the same, and notes every
    // entry under some speed: those that no slot counts apart from those
    // that a slot counts, each of these once.
    Console noting;
    clearScreen(noting);
    ProgressScreen notingScreen(noting, nullptr);
    ScanObservations seen;
    const Result noted = scanWith([&](Tallies& t) { scanCallerLog(scan, t, notingScreen, {.observations = &seen}); });
    if (!(noted == reference)) std::abort();
    std::int64_t uncounted = 0;
    for (const auto& speed : seen.uncountedSpeeds) uncounted += speed.second;
    if (noted.ending == 0 && uncounted != noted.tallies.callersSeen - noted.tallies.acceptedCalls) std::abort();
    std::int64_t counted = 0;
    for (const auto& speed : seen.countedSpeeds) counted += speed.second;
    if (noted.ending == 0 && counted != noted.tallies.acceptedCalls) std::abort();
    if ((seen.earliestDay == 0) != (seen.latestDay == 0) || seen.earliestDay > seen.latestDay) std::abort();
  }

  {
    LeftOut expected;
    const Result reference = scanWith([&](Tallies& t) { filteredScan(scan, t, expected); });
    EntryFilter filter;
    filter.firstDay = kWindowFirst;
    filter.lastDay = kWindowLast;
    filter.skipBad = true;
    for (const bool noting : {false, true}) {
      Console con;
      clearScreen(con);
      ProgressScreen filteredScreen(con, nullptr);
      ScanObservations seen;
      LeftOutEntries leftOut;
      const Result filtered = scanWith([&](Tallies& t) {
        scanCallerLog(scan, t, filteredScreen,
                      {.observations = noting ? &seen : nullptr, .filter = &filter, .leftOut = &leftOut});
      });
      if (!(filtered == reference)) std::abort();
      if (!(LeftOut{leftOut.outsideWindow, leftOut.badEntries} == expected)) std::abort();
      const auto kept = std::min<std::int64_t>(leftOut.badEntries, static_cast<std::int64_t>(kKeptBadEntries));
      if (filtered.ending == 0 && leftOut.bad.size() != static_cast<std::size_t>(kept)) std::abort();
    }
  }

  {
    // The scan in parts, on the file itself: the short reads above serve
    // the log from one place and know nothing of pread and lseek.
    const std::uint64_t h = hashOf(data, size);
    ScanPlan parts;
    parts.threads = 2 + static_cast<int>((h >> 8) % 3);
    parts.processors = parts.threads;  // as many threads on any machine
    parts.fromBytes = 0;
    // Parts of a byte or two on a log of thousands of lines would only slow
    // the search: a long log is cut into no more than kMostParts.
    constexpr std::uint64_t kMostParts = 1024;
    parts.partBytes = std::max<std::uint64_t>(1 + h % 256, (gLog.size() + kMostParts - 1) / kMostParts);
    ScanPlan oneReader;
    oneReader.threads = 1;
    EntryFilter filter;
    filter.firstDay = kWindowFirst;
    filter.lastDay = kWindowLast;
    filter.skipBad = true;
    const EntryFilter* const filters[] = {nullptr, &filter};
    for (const EntryFilter* through : filters) {
      for (const bool noting : {false, true}) {
        const Outcome whole = scanOutcome(scan, oneReader, noting, through);
        const Outcome inParts = scanOutcome(scan, parts, noting, through);
        if (!sameOutcome(whole, inParts)) std::abort();
      }
    }
  }

  if (scanned.ending != 0) return 0;
  try {
    writeStatisticsLog(reports, scanned.tallies);
    const BulletinFigures figures = computeBulletinFigures(reports, scanned.tallies);
    writePlainBulletin(reports, figures, scanned.tallies);
    writeColourBulletin(reports, figures, scanned.tallies);
  } catch (const RunError&) {
  }
  return 0;
}
