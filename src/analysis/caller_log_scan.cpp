#include "analysis/caller_log_scan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "analysis/entry_layout.h"
#include "analysis/log_parts.h"
#include "analysis/plain_piece.h"
#include "analysis/weekday.h"
#include "text/byte_search.h"
#include "text/item_reader.h"
#include "text/number_forms.h"
#include "system/run_error.h"
#include "runctl/stop_run.h"

namespace calloscn {

using namespace entry_layout;

namespace {

// The characters of item from 0-based position pos, at most length of them;
// fewer, or none, where the item ends first.
std::string_view piece(std::string_view item, std::size_t pos, std::size_t length) {
  if (pos >= item.size()) return {};
  return item.substr(pos, length);
}

// The number that the piece at its place from a marker at p reads as.
double pieceValue(std::string_view item, std::size_t p, Piece where) {
  const std::string_view s = piece(item, p + where.offset, where.length);
  const long plain = plainPieceValue(s);
  return plain >= 0 ? static_cast<double>(plain) : readNumber(s);
}

// A two-character piece that is not blanks and digits, as a 16-bit field
// by the number rule.
[[gnu::noinline, gnu::cold]] int wholePiece(std::string_view item, std::size_t pos) {
  return roundToInteger(readNumber(piece(item, pos, 2)));
}

// The plain value of the two characters at pos, or -1 when they are not
// blanks and digits or the item ends first.
inline int plainPairAt(std::string_view item, std::size_t pos) {
  if (pos + 2 > item.size()) return static_cast<int>(plainPieceValue(piece(item, pos, 2)));
  return plainPair(item.data() + pos);
}

// A two-character piece at its place from a marker at p, as a 16-bit field.
static_assert(kHour.length == 2 && kNode.length == 2 && kMonth.length == 2 && kDay.length == 2 && kYear.length == 2,
              "every field but the speed is read as a pair");
inline int fieldAt(std::string_view item, std::size_t p, Piece where) {
  const int plain = plainPairAt(item, p + where.offset);
  return plain >= 0 ? plain : wholePiece(item, p + where.offset);
}

// The speed piece's six characters as one number, the key of its place in
// the speed cache. The wide form reads them with one 8-byte load, for an
// item that runs on two characters past the piece, as it does after a real
// speed piece; the narrow form reads only the six.
static_assert(kSpeed.length == 6);
constexpr std::size_t kWideSpeedEnd = kSpeed.offset + sizeof(std::uint64_t);

inline std::uint64_t wideSpeedKey(const char* speed) {
  std::uint64_t key;
  std::memcpy(&key, speed, sizeof key);
  return key & 0xFFFF'FFFF'FFFFull;
}

inline std::uint64_t narrowSpeedKey(const char* speed) {
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, speed, 4);
  std::memcpy(&high, speed + 4, 2);
  return low | (std::uint64_t{high} << 32);
}

// The entry that starts rest, a plain stretch's text from a marker on: up
// to its item's first comma, CR or LF (the marker's own nine characters
// hold none) and without the blanks that end it, as the item reader gives
// the item, and never more than kWindow characters, which hold every field
// and the wide speed load.
constexpr std::size_t kWindow = 64;
static_assert(kWideSpeedEnd <= kWindow);

// The entry of an item that ends in blanks, or that the window cuts in
// blanks, which may run on to the item's end: read to that end, so that a
// piece the blanks end lies whole in the item only when the item reader's
// item holds it too. Rare, so kept out of the scan's way.
[[gnu::noinline, gnu::cold]] std::string_view entryWithoutEndBlanks(std::string_view rest) {
  const auto* d = reinterpret_cast<const unsigned char*>(rest.data());
  std::size_t end = findFirstOfAs<SearchWidth::scalar, ',', '\r', '\n'>(d, rest.size());
  while (end > 0 && rest[end - 1] == ' ') --end;
  return rest.substr(0, std::min(end, kWindow));
}

std::string_view entryAt(std::string_view rest) {
  const auto* d = reinterpret_cast<const unsigned char*>(rest.data());
  std::string_view entry;
  if (rest.size() >= kWindow) [[likely]] {
    const std::uint64_t stops = maskOf64<',', '\r', '\n'>(d);
    entry = rest.substr(0, stops ? static_cast<std::size_t>(__builtin_ctzll(stops)) : kWindow);
  } else {
    // The few characters at a stretch's end are looked at one by one.
    entry = rest.substr(0, findFirstOfAs<SearchWidth::scalar, ',', '\r', '\n'>(d, rest.size()));
  }
  if (!entry.empty() && entry.back() == ' ') [[unlikely]] return entryWithoutEndBlanks(rest);
  return entry;
}

constexpr std::string_view kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The date of an entry whose pieces are not all blanks and digits, by the
// number rule. Rare, so kept out of the scan's way.
[[gnu::noinline, gnu::cold]] void readDate(std::string_view item, std::size_t p, CallRecord& record) {
  record.month = toSingle(pieceValue(item, p, kMonth));
  record.day = toSingle(pieceValue(item, p, kDay));
  record.year = yearOfPiece(pieceValue(item, p, kYear));
}

// The weekday of a date that readDate read, by the single-precision
// formula (which checks the date); the weekday counter its name matches,
// or -1.
[[gnu::noinline, gnu::cold]] int weekdayOfRecord(CallRecord& record) {
  const Weekday weekday = weekdayOf(record.month, record.day, record.year);
  record.weekdayNumber = weekday.number;
  record.weekdayName = weekday.name;
  for (int d = 0; d < 7; ++d) {
    if (weekday.name == kWeekdayNames[d]) return d;
  }
  return -1;
}

// The day that an entry's date pieces name when each lies whole in the
// item and is blanks and digits (dayOfDatePieces): the day that -v notes
// and that a window holds or not. 0 for any other entry; a piece that is
// not blanks and digits is not read by the number rule, as its errors would
// end a run that without -v or a window goes on.
CalendarDay entryDayAt(std::string_view item, std::size_t p) {
  if (p + kYear.offset + kYear.length > item.size()) return 0;
  return dayOfDatePieces(plainPairAt(item, p + kMonth.offset), plainPairAt(item, p + kDay.offset),
                         plainPairAt(item, p + kYear.offset));
}

// A stop that a filter that skips bad entries turns into leaving the entry
// out: true when the entry is to be left out, and counted so.
inline bool leaveOutOrStop(ScanContext& context, StopScreen screen) {
  if (!context.filter->skipBad) throw StopRun{screen};
  ++context.leftOut->badEntries;
  return true;
}

// What a speed piece means: its value and the slots whose rate it equals.
struct SpeedMatch {
  std::uint64_t key = 0;
  bool used = false;
  float baud = 0;
  std::uint8_t slots = 0;  // bit k: baudRates[k] equals baud (never set for baud 0)
  int firstSlot = -1;
};

SpeedMatch matchSpeed(const ScanSettings& settings, float baud) {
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

// The counts of an accepted call once its weekday is known (dayIndex -1
// for a name that is no weekday), and the rows that show it.
// The cache is reached through std::launder, past which the compiler
// cannot tell that a count never lands in it; so the speed's fields are
// read once, up front, not again after every count.
inline void countAcceptedCall(const SpeedMatch& speed, int node, int hour, int dayIndex, ScanContext& context,
                              Tallies& tallies) {
  const unsigned slots = speed.slots;
  const auto firstSlot = static_cast<std::size_t>(speed.firstSlot);
  if (dayIndex >= 0) ++tallies.callsByDay[static_cast<std::size_t>(dayIndex)];
  if ((slots & (slots - 1)) == 0) {
    ++tallies.callsByBaud[firstSlot];  // the usual case: one slot holds the rate
  } else {
    for (std::size_t k = 0; k < 8; ++k) tallies.callsByBaud[k] += (slots >> k) & 1u;
  }
  ++tallies.acceptedCalls;
  context.progress.entryAccepted(node, hour, context.rateForms[firstSlot]);
}

// Entries between two chances for the renderer to show the progress.
constexpr int kEntriesPerFrame = 4096;

// The file offset of a bad entry whose offset the reader could not tell.
constexpr std::uint64_t kUnknownOffset = ~std::uint64_t{0};

}  // namespace

// A log holds few distinct speed pieces, so the meaning of each is worked
// out once and kept, keyed by its six characters.
struct ScanContext::SpeedCache {
  std::array<SpeedMatch, 256> places{};
  // For a run with observations: the entries of the piece at each place,
  // since it was put in. Apart from the matches, so that the places of a
  // run that notes nothing are as small as they can be.
  std::array<std::int64_t, 256> notedCalls{};

  // The place of a speed piece, by its key.
  static std::size_t placeOf(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 56; }

  // Gives the entries of the piece at place to the observations, as
  // counted or uncounted by whether a slot holds its speed. Two pieces may
  // collide on one place, so this is done whenever a piece is put in where
  // another was; the counts stay exact however many distinct speeds a log
  // holds.
  void handOver(std::size_t place, ScanObservations& observations) {
    if (notedCalls[place] == 0) return;
    const SpeedMatch& speed = places[place];
    if (speed.slots == 0) {
      observations.noteSpeed(speed.baud, notedCalls[place]);
    } else {
      observations.noteCountedSpeed(speed.baud, notedCalls[place]);
    }
    notedCalls[place] = 0;
  }
};

ScanContext::ScanContext(const ScanSettings& s, ScanObservations* seen, const EntryFilter* f, LeftOutEntries* out)
    : settings(s), observations(seen), filter(f && f->active() && out ? f : nullptr), leftOut(filter ? out : nullptr) {
  static_assert(sizeof(SpeedCache) == kSpeedCacheSize && alignof(SpeedCache) <= kSpeedCacheAlignment,
                "the room kept for the speed cache in caller_log_scan.h must fit it");
  static_assert(std::is_trivially_destructible_v<SpeedCache>, "the cache is never destroyed");
  new (speedCacheBytes_) SpeedCache;
  for (std::size_t k = 0; k < rateForms.size(); ++k) rateForms[k] = ProgressDisplay::formOf(printForm(s.baudRates[k]));
}

auto ScanContext::speedCache() -> SpeedCache& { return *std::launder(reinterpret_cast<SpeedCache*>(speedCacheBytes_)); }

void ScanContext::handOverCounts() {
  if (!observations) return;
  SpeedCache& cache = speedCache();
  for (std::size_t place = 0; place < cache.places.size(); ++place) cache.handOver(place, *observations);
}

std::size_t findMarker(std::string_view item, std::size_t from) { return findText<kMarkerText>(item, from); }

namespace {

// processEntry; kFiltered: the context has a filter, and the entries it
// leaves out are counted by nothing but callersSeen and it. A run without
// one takes the form that does no work for it.
template <bool kFiltered>
CallRecord processEntryAs(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies) {
  const ScanSettings& settings = context.settings;
  CallRecord record;
  record.markerPosition = p;

  ++tallies.callersSeen;
  context.progress.entrySeen();

  record.hour = fieldAt(item, p, kHour);
  // Only hours 0 ... 23 have a counter; any other hour is skipped here and
  // the entry goes on. With a filter, the hour is counted once the entry is
  // known to be counted.
  const bool hasHourCounter = record.hour >= 0 && record.hour <= 23;
  if (!kFiltered && hasHourCounter) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];

  record.node = fieldAt(item, p, kNode);
  if (record.node > settings.nodeCount) {
    if (!kFiltered) throw StopRun{StopScreen::node};
    record.leftOut = leaveOutOrStop(context, StopScreen::node);
    return record;
  }
  ScanObservations* const seen = context.observations;
  if (!kFiltered && seen) seen->noteDay(entryDayAt(item, p));

  SpeedMatch uncached;
  const SpeedMatch* speed = &uncached;
  std::int64_t* notedCalls = nullptr;
  if (p + kFieldsEnd <= item.size()) {
    const char* at = item.data() + p + kSpeed.offset;
    const std::uint64_t key = p + kWideSpeedEnd <= item.size() ? wideSpeedKey(at) : narrowSpeedKey(at);
    auto& cache = context.speedCache();
    const std::size_t place = cache.placeOf(key);
    SpeedMatch& cached = cache.places[place];
    if (!cached.used || cached.key != key) {
      if (seen) cache.handOver(place, *seen);
      cached = matchSpeed(settings, toSingle(pieceValue(item, p, kSpeed)));
      cached.key = key;
      cached.used = true;
    }
    speed = &cached;
    notedCalls = &cache.notedCalls[place];
  } else {
    uncached = matchSpeed(settings, toSingle(pieceValue(item, p, kSpeed)));
  }
  record.baud = speed->baud;
  // The entry under its speed, for a run with observations.
  auto noteSpeedSeen = [&] {
    if (!seen) return;
    if (notedCalls) {
      ++*notedCalls;
    } else if (speed->slots != 0) {
      seen->noteCountedSpeed(speed->baud, 1);
    } else {
      seen->noteSpeed(speed->baud, 1);
    }
  };
  // Whether the filter's window holds the entry; asked once the entry
  // cannot be left out as bad any more.
  auto counted = [&] {
    const CalendarDay entryDay = entryDayAt(item, p);
    if (seen) seen->noteDay(entryDay);
    if (context.filter->windowed() && !context.filter->holds(entryDay)) {
      ++context.leftOut->outsideWindow;
      return false;
    }
    if (hasHourCounter) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];
    return true;
  };
  if (speed->slots == 0) {  // speed 0, or no slot holds it
    if constexpr (kFiltered) {
      if (!counted()) return record;
    }
    noteSpeedSeen();
    return record;
  }

  // An accepted entry: its date gives the weekday.
  const int month = plainPairAt(item, p + kMonth.offset);
  const int day = plainPairAt(item, p + kDay.offset);
  const int year = plainPairAt(item, p + kYear.offset);
  const bool plain = month >= 0 && day >= 0 && year >= 0;
  if (plain) {
    record.month = static_cast<float>(month);
    record.day = static_cast<float>(day);
    record.year = static_cast<float>(centuryOfYearPiece(year) + year);
  } else {
    readDate(item, p, record);
  }
  if constexpr (kFiltered) {
    // The date checks of weekdayOf, made before it would stop the run.
    if (!(record.month >= 1) || record.day > 31) {
      record.leftOut = leaveOutOrStop(context, StopScreen::configPath);
      return record;
    }
  }
  int dayIndex = -1;
  if (plain) {
    dayIndex = weekdayOfPlainDate(month, day, year);
    record.weekdayNumber = static_cast<float>(dayIndex);
    record.weekdayName = kWeekdayNames[dayIndex];
  } else {
    dayIndex = weekdayOfRecord(record);
  }
  if constexpr (kFiltered) {
    if (!counted()) return record;
  }
  countAcceptedCall(*speed, record.node, record.hour, dayIndex, context, tallies);
  noteSpeedSeen();
  return record;
}

}  // namespace

CallRecord processEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies) {
  return context.filter ? processEntryAs<true>(item, p, context, tallies)
                        : processEntryAs<false>(item, p, context, tallies);
}

namespace {

// What became of an entry that processPlainEntry was given.
enum class PlainOutcome {
  notPlain,   // not the usual entry: nothing was changed, and processEntry takes it
  processed,  // counted, or left out as outside the filter's window
  leftOut,    // left out as bad by the filter
};

// The usual entry, the marker at its start: long enough for the wide
// speed load, every piece blanks and digits, a speed piece met before. It
// is counted exactly as processEntry counts it, without the record and the
// checks that such an entry does not need. kNoting: the context has
// observations, and the entry is noted there as processEntry notes it;
// kFiltered: the context has a filter, which may leave the entry out as
// processEntry does. A run without either takes the form that does no work
// for it.
template <bool kNoting, bool kFiltered>
inline PlainOutcome processPlainEntry(std::string_view entry, ScanContext& context, Tallies& tallies) {
  if (entry.size() < kWideSpeedEnd) return PlainOutcome::notPlain;
  const char* e = entry.data();
  const int hour = plainPair(e + kHour.offset);
  const int node = plainPair(e + kNode.offset);
  if ((hour | node) < 0) return PlainOutcome::notPlain;
  const std::uint64_t key = wideSpeedKey(e + kSpeed.offset);
  auto& cache = context.speedCache();
  const std::size_t place = cache.placeOf(key);
  const SpeedMatch& speed = cache.places[place];
  if (!speed.used || speed.key != key) return PlainOutcome::notPlain;
  // Read once, as countAcceptedCall reads the speed's fields.
  const bool accepted = speed.slots != 0;
  int month = 0, day = 0, year = 0;
  if (accepted || kNoting || kFiltered) {
    month = plainPair(e + kMonth.offset);
    day = plainPair(e + kDay.offset);
    year = plainPair(e + kYear.offset);
    // Only a counted entry needs its date read by the number rule; for a
    // window, a piece that is not blanks and digits names no day.
    if (accepted && (month | day | year) < 0) return PlainOutcome::notPlain;
  }

  ++tallies.callersSeen;
  context.progress.entrySeen();
  if constexpr (kFiltered) {
    const bool badNode = node > context.settings.nodeCount;
    if (badNode || (accepted && (month < 1 || day > 31))) {
      leaveOutOrStop(context, badNode ? StopScreen::node : StopScreen::configPath);
      return PlainOutcome::leftOut;
    }
    const bool windowed = context.filter->windowed();
    const CalendarDay entryDay = kNoting || windowed ? dayOfDatePieces(month, day, year) : 0;
    if constexpr (kNoting) context.observations->noteDay(entryDay);
    if (windowed && !context.filter->holds(entryDay)) {
      ++context.leftOut->outsideWindow;
      return PlainOutcome::processed;
    }
  }
  if (hour <= 23) ++tallies.callsByHour[static_cast<std::size_t>(hour)];
  if constexpr (!kFiltered) {
    if (node > context.settings.nodeCount) throw StopRun{StopScreen::node};
    if constexpr (kNoting) context.observations->noteDay(dayOfDatePieces(month, day, year));
  }
  if (accepted) countAcceptedCall(speed, node, hour, weekdayOfPlainDate(month, day, year), context, tallies);
  if constexpr (kNoting) ++cache.notedCalls[place];
  return PlainOutcome::processed;
}

void findFaultField(std::string_view item, std::size_t p, const ScanSettings& settings, bool stopped,
                    ScanFault& fault);

// An entry at p of item that the filter left out as bad: kept, while
// fewer than the context's leftOut->keptAtMost are, as the fault it would
// have ended the run on, with its file offset (offsetOf the marker) in
// offsets for its place.
template <typename OffsetOf>
[[gnu::noinline, gnu::cold]] void keepBadEntry(std::string_view item, std::size_t p, ScanContext& context,
                                               std::vector<std::uint64_t>& offsets, OffsetOf offsetOf) {
  std::vector<ScanFault>& bad = context.leftOut->bad;
  if (bad.size() >= context.leftOut->keptAtMost) return;
  ScanFault fault;
  fault.kind = ScanFault::Kind::entry;
  findFaultField(item, p, context.settings, true, fault);
  bad.push_back(std::move(fault));
  const std::optional<std::uint64_t> offset = offsetOf(item.data() + p);
  offsets.push_back(offset.value_or(kUnknownOffset));
}

// One marker occurrence at p of item, by the quickest form that fits it;
// kNoting and kFiltered as for processPlainEntry. offsetOf tells the file
// offset of a byte of the item, for a bad entry that the filter keeps.
template <bool kNoting, bool kFiltered, typename OffsetOf>
inline void scanEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies,
                      std::vector<std::uint64_t>& badOffsets, OffsetOf offsetOf) {
  if constexpr (kFiltered) {
    PlainOutcome outcome = p == 0 ? processPlainEntry<kNoting, true>(item, context, tallies) : PlainOutcome::notPlain;
    if (outcome == PlainOutcome::notPlain && processEntryAs<true>(item, p, context, tallies).leftOut) {
      outcome = PlainOutcome::leftOut;
    }
    if (outcome == PlainOutcome::leftOut) keepBadEntry(item, p, context, badOffsets, offsetOf);
  } else {
    if (p != 0 || processPlainEntry<kNoting, false>(item, context, tallies) == PlainOutcome::notPlain) {
      processEntryAs<false>(item, p, context, tallies);
    }
  }
}

// Keeps the entry at p of item, which the scan ended on, with the file
// offset offsetOf() tells for its marker.
template <typename OffsetOf>
[[gnu::noinline, gnu::cold]] void noteEntryAtFault(EntryAtFault& atFault, std::string_view item, std::size_t p,
                                                   OffsetOf offsetOf) noexcept {
  atFault = EntryAtFault{};
  try {
    atFault.item = std::string(item);
    atFault.position = p;
    atFault.offset = offsetOf(item.data() + p);
    atFault.inEntry = true;
  } catch (...) {
    atFault = EntryAtFault{};
  }
}

// Every marker of a plain stretch, each with its entry: the rest of its
// item, which ends at the stretch's next comma, CR or LF.
template <typename Each>
inline void forEachStretchEntry(std::string_view stretch, Each each) {
  for (std::size_t p = findMarker(stretch, 0); p != std::string_view::npos; p = findMarker(stretch, p + kMarker.size())) {
    each(entryAt(stretch.substr(p)));
  }
}

// form.operator()<kNoting, kFiltered>() in the form the context asks for:
// with its observations, through its filter. Each scan has a form for each,
// so that a run pays only for what it asked.
template <typename Form>
decltype(auto) inFormOf(const ScanContext& context, Form&& form) {
  if (context.filter) {
    return context.observations ? form.template operator()<true, true>() : form.template operator()<false, true>();
  }
  return context.observations ? form.template operator()<true, false>() : form.template operator()<false, false>();
}

// Reads the caller log on from where it stands and processes every entry,
// up to its end or, with a limit, until it stands at or past that file
// offset; kNoting and kFiltered as for processPlainEntry. badOffsets: for
// kFiltered, the file offsets of the bad entries kept. True when the log
// is read to its end.
template <bool kNoting, bool kFiltered>
bool scanLog(ItemReader& log, ScanContext& context, Tallies& tallies, Console& con,
             const std::function<void(const Console&)>& frame, EntryAtFault& atFault,
             std::vector<std::uint64_t>& badOffsets, std::uint64_t limit) {
  int untilFrame = kEntriesPerFrame;
  const auto offsetOf = [&log](const char* at) { return log.offsetOf(at); };
  auto entry = [&](std::string_view item, std::size_t p) {
    try {
      scanEntry<kNoting, kFiltered>(item, p, context, tallies, badOffsets, offsetOf);
    } catch (...) {
      noteEntryAtFault(atFault, item, p, offsetOf);
      throw;
    }
    if (--untilFrame == 0) {
      untilFrame = kEntriesPerFrame;
      drawProgress(con, context.progress, tallies);
      if (frame) frame(con);
    }
  };
  const bool limited = limit != kNoLimit;
  for (;;) {
    if (limited && log.settledOffset() >= limit) return false;
    // Most of a log comes as plain stretches, in which every item ends
    // at a comma, CR or LF: each marker's entry is the rest of its item.
    if (const std::string_view stretch = log.takePlainStretch(limit); !stretch.empty()) {
      forEachStretchEntry(stretch, [&](std::string_view e) { entry(e, 0); });
      continue;
    }
    if (log.atEnd()) return true;
    const std::string_view item = log.readTextView();
    for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
      entry(item, p);
    }
  }
}

// The scan through a filter, apart from the scan without one, so that the
// form that most runs take stays as small and as laid out as it is alone.
template <bool kNoting>
[[gnu::noinline]] bool scanFilteredLog(ItemReader& log, ScanContext& context, Tallies& tallies, Console& con,
                                       const std::function<void(const Console&)>& frame, EntryAtFault& atFault,
                                       std::vector<std::uint64_t>& badOffsets, std::uint64_t limit) {
  return scanLog<kNoting, true>(log, context, tallies, con, frame, atFault, badOffsets, limit);
}

// scanLog in the form that the context asks for.
bool scanLogAs(ItemReader& log, ScanContext& context, Tallies& tallies, Console& con,
               const std::function<void(const Console&)>& frame, EntryAtFault& atFault,
               std::vector<std::uint64_t>& badOffsets, std::uint64_t limit) {
  return inFormOf(context, [&]<bool kNoting, bool kFiltered>() {
    if constexpr (kFiltered) {
      return scanFilteredLog<kNoting>(log, context, tallies, con, frame, atFault, badOffsets, limit);
    } else {
      return scanLog<kNoting, false>(log, context, tallies, con, frame, atFault, badOffsets, limit);
    }
  });
}

// scanPlainStretch in one form.
template <bool kNoting, bool kFiltered>
void scanStretchAs(std::string_view stretch, const StretchReader& reader, ScanContext& context, Tallies& tallies,
                   std::vector<std::uint64_t>& badOffsets, EntryAtFault& atFault) {
  const auto offsetOf = [&reader](const char* at) { return std::optional<std::uint64_t>(reader.offsetOf(at)); };
  forEachStretchEntry(stretch, [&](std::string_view e) {
    try {
      scanEntry<kNoting, kFiltered>(e, 0, context, tallies, badOffsets, offsetOf);
    } catch (...) {
      noteEntryAtFault(atFault, e, 0, offsetOf);
      throw;
    }
  });
}

// Gives the bad entries kept their lines and texts, all in one more pass
// over the log; line 0 and no text for one whose place cannot be found.
void placeBadEntries(const ItemReader& log, const std::vector<std::uint64_t>& offsets, LeftOutEntries& leftOut) {
  std::vector<std::uint64_t> known;
  for (const std::uint64_t offset : offsets) {
    if (offset != kUnknownOffset) known.push_back(offset);
  }
  const std::vector<std::optional<LinePlace>> places = log.placesOf(known);
  std::size_t next = 0;
  for (std::size_t k = 0; k < offsets.size() && k < leftOut.bad.size(); ++k) {
    if (offsets[k] == kUnknownOffset) continue;
    if (const std::optional<LinePlace>& place = places[next++]) leftOut.bad[k].place = *place;
  }
}

// The field of the entry at p that ended the scan, read again as the scan
// read it: every field read before the faulty one was read without fault,
// so the first reading that fails now is the one that failed then.
void findFaultField(std::string_view item, std::size_t p, const ScanSettings& settings, bool stopped,
                    ScanFault& fault) {
  using Field = ScanFault::Field;
  auto pieceOf = [&](Piece where) { return std::string(piece(item, p + where.offset, where.length)); };
  fault.date = std::string(piece(item, p + kMonth.offset, kYear.offset + kYear.length - kMonth.offset));
  if (stopped) {
    // A stop comes from the node check or, for an accepted entry, from the
    // date check: month first, then day.
    const int node = fieldAt(item, p, kNode);
    if (node > settings.nodeCount) {
      fault.field = Field::node;
      fault.piece = pieceOf(kNode);
      fault.value = static_cast<float>(node);
      return;
    }
    const float month = toSingle(pieceValue(item, p, kMonth));
    const bool monthAtFault = !(month >= 1);
    const Piece where = monthAtFault ? kMonth : kDay;
    fault.field = monthAtFault ? Field::month : Field::day;
    fault.piece = pieceOf(where);
    fault.value = monthAtFault ? month : toSingle(pieceValue(item, p, kDay));
    return;
  }
  const struct {
    Field field;
    Piece where;
    bool pair;  // read as a 16-bit field; else as a single
  } kOrder[] = {{Field::hour, kHour, true},    {Field::node, kNode, true}, {Field::speed, kSpeed, false},
                {Field::month, kMonth, false}, {Field::day, kDay, false},  {Field::year, kYear, false}};
  for (const auto& step : kOrder) {
    try {
      if (step.pair) {
        fieldAt(item, p, step.where);
      } else {
        toSingle(pieceValue(item, p, step.where));
      }
    } catch (const RunError&) {
      fault.field = step.field;
      fault.piece = pieceOf(step.where);
      return;
    }
  }
}

// Fills fault for a scan that ended on the entry atFault keeps, or on an
// error of the reader. It never throws: the run ends on its own failure
// whatever this finds.
void noteFault(const ItemReader& log, const EntryAtFault& atFault, const RunError* error,
               const ScanSettings& settings, ScanFault& fault) noexcept {
  try {
    if (atFault.inEntry) {
      if (!atFault.offset) return;
      const std::optional<LinePlace> place = log.placesOf({*atFault.offset}).front();
      if (!place) return;
      fault.kind = ScanFault::Kind::entry;
      fault.place = *place;
      findFaultField(atFault.item, atFault.position, settings, error == nullptr, fault);
    } else if (error != nullptr && error->number == kIllegalFunctionCall) {
      const std::optional<LinePlace> place = log.placeOfRefusedItem();
      if (!place) return;
      fault.kind = ScanFault::Kind::refusedItem;
      fault.place = *place;
    }
  } catch (...) {
    fault = ScanFault{};
  }
}

}  // namespace

void scanPlainStretch(std::string_view stretch, const StretchReader& reader, ScanContext& context, Tallies& tallies,
                      std::vector<std::uint64_t>& badOffsets, EntryAtFault& atFault) {
  inFormOf(context, [&]<bool kNoting, bool kFiltered>() {
    scanStretchAs<kNoting, kFiltered>(stretch, reader, context, tallies, badOffsets, atFault);
  });
}

void scanItem(std::string_view item, ScanContext& context, Tallies& tallies) {
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
    processEntry(item, p, context, tallies);
  }
}

FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, Console& con,
                           const std::function<void(const Console&)>& frame, ScanObservations* observations,
                           ScanFault* fault, const EntryFilter* filter, LeftOutEntries* leftOut) {
  moveCursor(con, 9, 2);
  write(con, "Retrieving Data from log ");
  write(con, settings.callerLogPath);
  endLine(con);

  ItemReader log;
  log.open(settings.callerLogPath);
  ScanContext context(settings, observations, filter, leftOut);
  EntryAtFault atFault;
  std::vector<std::uint64_t> badOffsets;
  try {
    const int threads = partThreads(settings.plan, log.lengthAtOpen());
    if (threads > 1) {
      const LogParts parts{log,
                           context,
                           tallies,
                           atFault,
                           badOffsets,
                           [&](std::uint64_t limit) {
                             return scanLogAs(log, context, tallies, con, frame, atFault, badOffsets, limit);
                           },
                           [&] {
                             drawProgress(con, context.progress, tallies);
                             if (frame) frame(con);
                           }};
      scanLogInParts(parts, threads);
    } else {
      scanLogAs(log, context, tallies, con, frame, atFault, badOffsets, kNoLimit);
    }
    // Counts of a log cut under the scan would be those of a part of it,
    // and would replace the board's reports as if they were whole.
    log.checkNotShortened();
    if (context.leftOut) placeBadEntries(log, badOffsets, *context.leftOut);
  } catch (const StopRun&) {
    if (fault) noteFault(log, atFault, nullptr, settings, *fault);
    drawProgress(con, context.progress, tallies);
    throw;
  } catch (const RunError& error) {
    if (fault) noteFault(log, atFault, &error, settings, *fault);
    // A failure report is printed where the progress display left the cursor.
    drawProgress(con, context.progress, tallies);
    throw;
  } catch (...) {
    drawProgress(con, context.progress, tallies);
    throw;
  }
  log.close();
  context.handOverCounts();
  drawProgress(con, context.progress, tallies);
  return log.identity();
}

}  // namespace calloscn
