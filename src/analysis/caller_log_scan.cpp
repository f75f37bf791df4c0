#include "analysis/caller_log_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "analysis/weekday.h"
#include "textio/item_reader.h"
#include "textio/number_forms.h"
#include "textio/stop_run.h"

namespace calloscn {

namespace {

// The characters of item from 0-based position pos, at most length of them;
// fewer, or none, where the item ends first.
std::string_view piece(std::string_view item, std::size_t pos, std::size_t length) {
  if (pos >= item.size()) return {};
  return item.substr(pos, length);
}

// Nearly every piece of a real log holds only blanks and digits, which the
// number rule reads as the digits run together. Such a piece is read here
// directly; the value, or -1 when the piece holds anything else.
inline long plainPiece(std::string_view s) {
  long value = 0;
  for (const char c : s) {
    const unsigned digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (digit <= 9) {
      value = value * 10 + static_cast<long>(digit);
    } else if (c != ' ') {
      return -1;
    }
  }
  return value;
}

// The number a piece reads as.
double pieceValue(std::string_view item, std::size_t pos, std::size_t length) {
  const std::string_view s = piece(item, pos, length);
  const long plain = plainPiece(s);
  return plain >= 0 ? static_cast<double>(plain) : readNumber(s);
}

// A two-character piece that is not blanks and digits, as a 16-bit field
// by the number rule.
[[gnu::noinline, gnu::cold]] int wholePiece(std::string_view item, std::size_t pos) {
  return roundToInteger(readNumber(piece(item, pos, 2)));
}

// The value of every two-character piece of blanks and digits, by its two
// bytes; -1 for any other piece.
const std::array<std::int8_t, 65536> kPlainPairs = [] {
  std::array<std::int8_t, 65536> t{};
  for (unsigned k = 0; k < 65536; ++k) {
    const char bytes[2] = {static_cast<char>(k & 0xFF), static_cast<char>(k >> 8)};
    t[k] = static_cast<std::int8_t>(plainPiece(std::string_view(bytes, 2)));
  }
  return t;
}();

// The plain value of the two characters at pos, or -1 when they are not
// blanks and digits or the item ends first.
inline int plainPairAt(std::string_view item, std::size_t pos) {
  if (pos + 2 > item.size()) return static_cast<int>(plainPiece(piece(item, pos, 2)));
  const unsigned key = static_cast<unsigned char>(item[pos]) | static_cast<unsigned char>(item[pos + 1]) << 8;
  return kPlainPairs[key];
}

// A two-character piece as a 16-bit field.
inline int fieldAt(std::string_view item, std::size_t pos) {
  const int plain = plainPairAt(item, pos);
  return plain >= 0 ? plain : wholePiece(item, pos);
}

#if defined(__x86_64__)
// Bit i set where d[i], i < 64, is a comma, CR or LF.
__attribute__((target("avx2"))) std::uint64_t stopsInWindowAvx2(const char* d) {
  std::uint64_t stops = 0;
  for (std::size_t i = 0; i < 64; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i hit = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(',')), _mm256_cmpeq_epi8(a, _mm256_set1_epi8('\r'))),
        _mm256_cmpeq_epi8(a, _mm256_set1_epi8('\n')));
    stops |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hit))) << i;
  }
  return stops;
}
const bool kHaveAvx2ForWindow = __builtin_cpu_supports("avx2");
#endif

// The entry that starts rest, a plain stretch's text from a marker on: up
// to its item's first comma, CR or LF (the marker's own nine characters
// hold none), and never more than 64 characters, which hold every field.
std::string_view entryAt(std::string_view rest) {
  constexpr std::size_t kWindow = 64;
  const char* d = rest.data();
#if defined(__SSE2__)
  if (rest.size() >= kWindow) {
    std::uint64_t stops = 0;
#if defined(__x86_64__)
    if (kHaveAvx2ForWindow) {
      stops = stopsInWindowAvx2(d);
    } else
#endif
    {
      for (std::size_t i = 0; i < kWindow; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(',')), _mm_cmpeq_epi8(a, _mm_set1_epi8('\r'))),
                         _mm_cmpeq_epi8(a, _mm_set1_epi8('\n')));
        stops |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
      }
    }
    return rest.substr(0, stops ? static_cast<std::size_t>(__builtin_ctzll(stops)) : kWindow);
  }
#endif
  std::size_t i = kMarker.size();
  while (i < rest.size() && i < kWindow && d[i] != ',' && d[i] != '\r' && d[i] != '\n') ++i;
  return rest.substr(0, i);
}

constexpr std::string_view kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The date of an entry whose pieces are not all blanks and digits, by the
// number rule and the single-precision formula; the weekday counter its
// name matches, or -1. Rare, so kept out of the scan's way.
[[gnu::noinline, gnu::cold]] int readDate(std::string_view item, std::size_t p, CallRecord& record) {
  record.month = toSingle(pieceValue(item, p + 22, 2));
  record.day = toSingle(pieceValue(item, p + 25, 2));
  record.year = yearOfPiece(pieceValue(item, p + 28, 2));
  const Weekday weekday = weekdayOf(record.month, record.day, record.year);
  record.weekdayNumber = weekday.number;
  record.weekdayName = weekday.name;
  for (int d = 0; d < 7; ++d) {
    if (weekday.name == kWeekdayNames[d]) return d;
  }
  return -1;
}

// The counts of an accepted call once its weekday is known (dayIndex -1
// for a name that is no weekday), and the rows that show it.
inline void countAcceptedCall(const ScanContext::SpeedMatch& speed, int node, int hour, int dayIndex,
                              ScanContext& context, Tallies& tallies) {
  if (dayIndex >= 0) ++tallies.callsByDay[static_cast<std::size_t>(dayIndex)];
  if ((speed.slots & (speed.slots - 1)) == 0) {
    ++tallies.callsByBaud[static_cast<std::size_t>(speed.firstSlot)];  // the usual case: one slot holds the rate
  } else {
    for (std::size_t k = 0; k < 8; ++k) tallies.callsByBaud[k] += (speed.slots >> k) & 1u;
  }
  ++tallies.acceptedCalls;
  context.progress.entryAccepted(node, hour, context.rateForms[static_cast<std::size_t>(speed.firstSlot)]);
}

// Entries between two chances for the renderer to show the progress.
constexpr int kEntriesPerFrame = 4096;

}  // namespace

ScanContext::ScanContext(const ScanSettings& s) : settings(s) {
  for (std::size_t k = 0; k < rateForms.size(); ++k) rateForms[k] = ProgressDisplay::formOf(printForm(s.baudRates[k]));
}

ScanContext::SpeedMatch ScanContext::matchSpeed(float baud) const {
  SpeedMatch match;
  match.baud = baud;
  if (baud == 0) return match;  // a slot whose rate is 0 never counts
  for (int k = 7; k >= 0; --k) {
    if (settings.baudRates[static_cast<std::size_t>(k)] == baud) {
      match.slots = static_cast<std::uint8_t>(match.slots | (1u << k));
      match.firstSlot = k;
    }
  }
  return match;
}

namespace {

#if defined(__x86_64__)
// The marker's position from i on, 32 positions at a time, or npos; i is
// left where the whole blocks end. Plain stretches of a log are long, so
// the wide search pays.
__attribute__((target("avx2"))) std::size_t findMarkerAvx2(const char* d, std::size_t& i, std::size_t last) {
  const __m256i first = _mm256_set1_epi8('c');
  const __m256i lastLetter = _mm256_set1_epi8('t');
  for (; i + 31 <= last; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 8));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, lastLetter))));
    while (mask != 0) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(d + k + 1, kMarker.data() + 1, kMarker.size() - 2) == 0) return k;
      mask &= mask - 1;
    }
  }
  return std::string_view::npos;
}
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

std::size_t findMarker(std::string_view item, std::size_t from) {
  const std::size_t n = item.size();
  if (n < kMarker.size() || from > n - kMarker.size()) return std::string_view::npos;
  const std::size_t last = n - kMarker.size();  // last position where the marker fits
  const char* d = item.data();
  std::size_t i = from;
#if defined(__x86_64__)
  if (kHaveAvx2 && last - i >= 64) {
    const std::size_t found = findMarkerAvx2(d, i, last);
    if (found != std::string_view::npos) return found;
  }
#endif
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
  const ScanSettings& settings = context.settings;
  CallRecord record;
  record.markerPosition = p;

  ++tallies.callersSeen;
  context.progress.entrySeen();

  record.hour = fieldAt(item, p + 10);
  // Only hours 0 ... 23 have a counter; any other hour is skipped here and
  // the entry goes on.
  if (record.hour >= 0 && record.hour <= 23) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];

  record.node = fieldAt(item, p + 42);
  if (record.node > settings.nodeCount) throw StopRun{StopScreen::node};

  ScanContext::SpeedMatch uncached;
  const ScanContext::SpeedMatch* speed = &uncached;
  if (p + 53 <= item.size()) {
    // The six characters as one number; a single wide load where the item
    // runs on far enough, as it does after a real speed piece.
    std::uint64_t key;
    if (p + 55 <= item.size()) {
      std::memcpy(&key, item.data() + p + 47, 8);
      key &= 0xFFFF'FFFF'FFFFull;
    } else {
      std::uint32_t low;
      std::uint16_t high;
      std::memcpy(&low, item.data() + p + 47, 4);
      std::memcpy(&high, item.data() + p + 51, 2);
      key = low | (std::uint64_t{high} << 32);
    }
    ScanContext::SpeedMatch& cached = context.speedMatchFor(key);
    if (!cached.used || cached.key != key) {
      cached = context.matchSpeed(toSingle(pieceValue(item, p + 47, 6)));
      cached.key = key;
      cached.used = true;
    }
    speed = &cached;
  } else {
    uncached = context.matchSpeed(toSingle(pieceValue(item, p + 47, 6)));
  }
  record.baud = speed->baud;
  if (speed->slots == 0) return record;  // speed 0, or no slot holds it

  // An accepted entry: its date gives the weekday.
  const int month = plainPairAt(item, p + 22);
  const int day = plainPairAt(item, p + 25);
  const int year = plainPairAt(item, p + 28);
  int dayIndex = -1;
  if (month >= 0 && day >= 0 && year >= 0) {
    const int fullYear = year <= 68 ? 2000 + year : 1900 + year;
    dayIndex = weekdayOfPlainDate(month, day, year);
    record.month = static_cast<float>(month);
    record.day = static_cast<float>(day);
    record.year = static_cast<float>(fullYear);
    record.weekdayNumber = static_cast<float>(dayIndex);
    record.weekdayName = kWeekdayNames[dayIndex];
  } else {
    dayIndex = readDate(item, p, record);
  }
  countAcceptedCall(*speed, record.node, record.hour, dayIndex, context, tallies);
  return record;
}

namespace {

// The usual entry, the marker at its start: at least 55 characters, every
// piece blanks and digits, a speed piece met before. It is counted exactly
// as processEntry counts it, without the record and the checks that such an
// entry does not need. Returns false, having changed nothing, for any other
// entry.
inline bool processPlainEntry(std::string_view entry, ScanContext& context, Tallies& tallies) {
  if (entry.size() < 55) return false;
  const auto* e = reinterpret_cast<const unsigned char*>(entry.data());
  auto pairAt = [e](std::size_t at) -> int { return kPlainPairs[e[at] | (e[at + 1] << 8)]; };
  const int hour = pairAt(10);
  const int node = pairAt(42);
  if ((hour | node) < 0) return false;
  std::uint64_t key;
  std::memcpy(&key, e + 47, 8);
  key &= 0xFFFF'FFFF'FFFFull;
  const ScanContext::SpeedMatch& speed = context.speedMatchFor(key);
  if (!speed.used || speed.key != key) return false;
  int month = 0, day = 0, year = 0;
  if (speed.slots != 0) {
    month = pairAt(22);
    day = pairAt(25);
    year = pairAt(28);
    if ((month | day | year) < 0) return false;
  }

  ++tallies.callersSeen;
  context.progress.entrySeen();
  if (hour <= 23) ++tallies.callsByHour[static_cast<std::size_t>(hour)];
  if (node > context.settings.nodeCount) throw StopRun{StopScreen::node};
  if (speed.slots == 0) return true;
  countAcceptedCall(speed, node, hour, weekdayOfPlainDate(month, day, year), context, tallies);
  return true;
}

}  // namespace

void scanItem(std::string_view item, ScanContext& context, Tallies& tallies) {
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
    processEntry(item, p, context, tallies);
  }
}

FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, Console& con,
                   const std::function<void(const Console&)>& frame) {
  moveCursor(con, 9, 2);
  write(con, "Retrieving Data from log ");
  write(con, settings.callerLogPath);
  endLine(con);

  ItemReader log;
  log.open(settings.callerLogPath);
  ScanContext context(settings);
  int untilFrame = kEntriesPerFrame;
  auto entry = [&](std::string_view item, std::size_t p) {
    if (p != 0 || !processPlainEntry(item, context, tallies)) processEntry(item, p, context, tallies);
    if (--untilFrame == 0) {
      untilFrame = kEntriesPerFrame;
      drawProgress(con, context.progress, tallies);
      if (frame) frame(con);
    }
  };
  try {
    for (;;) {
      // Most of a log comes as plain stretches, in which every item ends
      // at a comma, CR or LF: each marker's entry is the rest of its item.
      if (const std::string_view stretch = log.takePlainStretch(); !stretch.empty()) {
        for (std::size_t p = findMarker(stretch, 0); p != std::string_view::npos;
             p = findMarker(stretch, p + kMarker.size())) {
          entry(entryAt(stretch.substr(p)), 0);
        }
        continue;
      }
      if (log.atEnd()) break;
      const std::string_view item = log.readTextView();
      for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
        entry(item, p);
      }
    }
  } catch (...) {
    // A failure report is printed where the progress display left the cursor.
    drawProgress(con, context.progress, tallies);
    throw;
  }
  log.close();
  drawProgress(con, context.progress, tallies);
  return log.identity();
}

}  // namespace calloscn
