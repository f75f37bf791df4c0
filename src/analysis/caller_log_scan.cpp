#include "analysis/caller_log_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/weekday.h"
#include "runctl/stop_screens.h"
#include "textio/item_reader.h"
#include "textio/number_forms.h"

namespace calloscn {

namespace {

// The characters of item from 0-based position pos, at most length of them;
// fewer, or none, where the item ends first.
std::string_view piece(std::string_view item, std::size_t pos, std::size_t length) {
  if (pos >= item.size()) return {};
  return item.substr(pos, length);
}

int wholePiece(std::string_view item, std::size_t pos) {
  return roundToInteger(readNumber(piece(item, pos, 2)));
}

constexpr std::string_view kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Entries between two chances for the renderer to show the progress.
constexpr int kEntriesPerFrame = 4096;

}  // namespace

ScanContext::ScanContext(const Settings& s) : settings(s) {
  for (std::size_t k = 0; k < rateForms.size(); ++k) rateForms[k] = printForm(s.baudRates[k]);
}

std::size_t findMarker(std::string_view item, std::size_t from) {
  const std::size_t n = item.size();
  if (n < kMarker.size() || from > n - kMarker.size()) return std::string_view::npos;
  const std::size_t last = n - kMarker.size();  // last position where the marker fits
  const char* d = item.data();
  std::size_t i = from;
#if defined(__SSE2__)
  // Candidates are positions holding the marker's first and last letters;
  // 16 positions are tested at a time, and only candidates are compared.
  const __m128i first = _mm_set1_epi8('c');
  const __m128i lastLetter = _mm_set1_epi8('t');
  while (i + 15 <= last) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 8));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastLetter))));
    while (mask != 0) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(d + k + 1, kMarker.data() + 1, kMarker.size() - 2) == 0) return k;
      mask &= mask - 1;
    }
    i += 16;
  }
#endif
  for (; i <= last; ++i) {
    if (d[i] == 'c' && std::memcmp(d + i, kMarker.data(), kMarker.size()) == 0) return i;
  }
  return std::string_view::npos;
}

CallRecord processEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies) {
  const Settings& settings = context.settings;
  CallRecord record;
  record.markerPosition = p;

  ++tallies.callersSeen;
  context.progress.entrySeen();

  record.hour = wholePiece(item, p + 10);
  // Only hours 0 ... 23 have a counter; any other hour is skipped here and
  // the entry goes on.
  if (record.hour >= 0 && record.hour <= 23) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];

  record.node = wholePiece(item, p + 42);
  if (record.node > settings.nodeCount) throw StopRun{StopScreen::node};

  record.baud = toSingle(readNumber(piece(item, p + 47, 6)));
  if (record.baud == 0) return record;
  int firstSlot = -1;
  for (int k = 0; k < 8; ++k) {
    if (settings.baudRates[static_cast<std::size_t>(k)] == record.baud) {
      firstSlot = k;
      break;
    }
  }
  if (firstSlot < 0) return record;

  // An accepted entry: its date gives the weekday.
  record.month = toSingle(readNumber(piece(item, p + 22, 2)));
  record.day = toSingle(readNumber(piece(item, p + 25, 2)));
  record.year = yearOfPiece(readNumber(piece(item, p + 28, 2)));
  const Weekday weekday = weekdayOf(record.month, record.day, record.year);
  record.weekdayNumber = weekday.number;
  record.weekdayName = weekday.name;
  for (std::size_t d = 0; d < 7; ++d) {
    if (weekday.name == kWeekdayNames[d]) {
      ++tallies.callsByDay[d];
      break;
    }
  }
  for (std::size_t k = 0; k < 8; ++k) {
    if (settings.baudRates[k] == record.baud) ++tallies.callsByBaud[k];
  }
  ++tallies.acceptedCalls;
  context.progress.entryAccepted(record.node, record.hour, context.rateForms[static_cast<std::size_t>(firstSlot)]);
  return record;
}

void scanItem(std::string_view item, ScanContext& context, Tallies& tallies) {
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + 1)) {
    processEntry(item, p, context, tallies);
  }
}

void scanCallerLog(const Settings& settings, Tallies& tallies, Console& con,
                   const std::function<void(const Console&)>& frame) {
  moveCursor(con, 9, 2);
  write(con, "Retrieving Data from log ");
  write(con, settings.callerLogPath);
  endLine(con);

  ItemReader log;
  log.open(settings.callerLogPath);
  ScanContext context(settings);
  int untilFrame = kEntriesPerFrame;
  try {
    while (!log.atEnd()) {
      const std::string_view item = log.readTextView();
      for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + 1)) {
        processEntry(item, p, context, tallies);
        if (--untilFrame == 0) {
          untilFrame = kEntriesPerFrame;
          drawProgress(con, context.progress, tallies);
          if (frame) frame(con);
        }
      }
    }
  } catch (...) {
    // A failure report is printed where the progress display left the cursor.
    drawProgress(con, context.progress, tallies);
    throw;
  }
  log.close();
  drawProgress(con, context.progress, tallies);
}

}  // namespace calloscn
