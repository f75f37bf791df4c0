/*
 * Turns the characters at fixed offsets from a marker into the fields of a CallRecord. Each piece
 * is first tried as blanks and digits; the number rule reads it when that gives a negative value.
 * The hour, node and speed readers, and the date's number-rule path, set field_ before they read,
 * so a reading that throws leaves the failing field named. Speeds pass through the cache that the
 * context shares between entries. weekdayIndex works from what readDate left in record, so
 * readDate must come first, while calendarDay and datePieces go back to the item and change
 * nothing.
 */
#include "analysis/entry_decoders.h"

#include "text/number_forms.h"

namespace calloscn {

using namespace entry_layout;

namespace {

// The number that the piece at its place from a marker at p reads as.
double pieceValue(std::string_view item, std::size_t p, Piece where) {
  const std::string_view s = pieceOf(item, p + where.offset, where.length);
  const long plain = plainPieceValue(s);
  return plain >= 0 ? static_cast<double>(plain) : readNumber(s);
}

// The plain value of the two characters at pos, or -1 when they are not
// blanks and digits or the item ends first.
int plainPairAt(std::string_view item, std::size_t pos) {
  // plainPair gets a bare pointer and no length, so a pair that the item's end cuts goes through
  // the bounded pieceOf instead.
  if (pos + 2 > item.size()) return static_cast<int>(plainPieceValue(pieceOf(item, pos, 2)));
  return plainPair(item.data() + pos);
}

// A two-character piece at its place from a marker at p, as a 16-bit field
// by the number rule.
static_assert(kHour.length == 2 && kNode.length == 2 && kMonth.length == 2 && kDay.length == 2 && kYear.length == 2,
              "every field but the speed is read as a pair");
int fieldAt(std::string_view item, std::size_t p, Piece where) {
  const int plain = plainPairAt(item, p + where.offset);
  return plain >= 0 ? plain : roundToInteger(readNumber(pieceOf(item, p + where.offset, 2)));
}

// Indexed by the weekday counter, 0 for Sun to 6 for Sat.
constexpr std::string_view kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

void ItemEntry::readHour() {
  field_ = ScanFault::Field::hour;
  record.hour = fieldAt(item_, p_, kHour);
}

void ItemEntry::readNode() {
  field_ = ScanFault::Field::node;
  record.node = fieldAt(item_, p_, kNode);
}

void ItemEntry::readSpeed() {
  field_ = ScanFault::Field::speed;
  const ScanSettings& settings = context_.settings;
  if (p_ + kFieldsEnd <= item_.size()) {
    const char* at = item_.data() + p_ + kSpeed.offset;
    // Both forms must give the same six characters the same key, or one speed would take two
    // places.
    const std::uint64_t key = p_ + kWideSpeedEnd <= item_.size() ? wideSpeedKey(at) : narrowSpeedKey(at);
    SpeedCache& cache = context_.speedCache;
    const std::size_t place = SpeedCache::placeOf(key);
    SpeedMatch& cached = cache.places[place];
    if (!cached.used || cached.key != key) {
      // Calls noted at this place belong to the speed it still holds, so they are handed over
      // before the match is replaced.
      if (context_.observations) cache.handOver(place, *context_.observations);
      cached = matchSpeed(settings, toSingle(pieceValue(item_, p_, kSpeed)));
      // Set after the assignment, which overwrites the whole match. If reading the piece throws,
      // the place keeps its old speed and key.
      cached.key = key;
      cached.used = true;
    }
    takeSpeed(cached);
    record.notedCalls = &cache.notedCalls[place];
  } else {
    // An entry too short for the cache.
    takeSpeed(matchSpeed(settings, toSingle(pieceValue(item_, p_, kSpeed))));
    record.notedCalls = nullptr;
  }
}

void ItemEntry::takeSpeed(const SpeedMatch& speed) {
  record.baud = speed.baud;
  record.slots = speed.slots;
  record.firstSlot = speed.firstSlot;
}

void ItemEntry::readDate() {
  const int month = plainPairAt(item_, p_ + kMonth.offset);
  const int day = plainPairAt(item_, p_ + kDay.offset);
  const int year = plainPairAt(item_, p_ + kYear.offset);
  // One piece that is not plain sends all three to the number rule. A year piece of 69 gives 1969,
  // one of 68 gives 2068.
  if (month >= 0 && day >= 0 && year >= 0) {
    record.plainMonth = month;
    record.plainDay = day;
    record.plainYearPiece = year;
    record.month = static_cast<float>(month);
    record.day = static_cast<float>(day);
    record.year = static_cast<float>(centuryOfYearPiece(year) + year);
    return;
  }
  // weekdayIndex tests this field alone to choose its way; plainDay and plainYearPiece are not set
  // here.
  record.plainMonth = -1;  // read by the number rule
  field_ = ScanFault::Field::month;
  record.month = toSingle(pieceValue(item_, p_, kMonth));
  field_ = ScanFault::Field::day;
  record.day = toSingle(pieceValue(item_, p_, kDay));
  field_ = ScanFault::Field::year;
  record.year = yearOfPiece(pieceValue(item_, p_, kYear));
}

CalendarDay ItemEntry::calendarDay() const {
  const DatePieces date = datePieces();
  return dayOfDatePieces(date.month, date.day, date.yearPiece);
}

DatePieces ItemEntry::datePieces() const {
  // Tests the year piece only, which therefore has to stand last of the three. readDate has no
  // such test and reads what is left of a cut piece.
  if (p_ + kYear.offset + kYear.length > item_.size()) return {-1, -1, -1};
  return {plainPairAt(item_, p_ + kMonth.offset), plainPairAt(item_, p_ + kDay.offset),
          plainPairAt(item_, p_ + kYear.offset)};
}

int ItemEntry::weekdayIndex() {
  if (record.plainMonth >= 0) {
    const int d = weekdayOfPlainDate(record.plainMonth, record.plainDay, record.plainYearPiece);
    record.weekdayNumber = static_cast<float>(d);
    record.weekdayName = kWeekdayNames[d];
    return d;
  }
  // The single-precision formula, whose name may be no weekday's.
  const Weekday weekday = weekdayOf(record.month, record.day, record.year);
  record.weekdayNumber = weekday.number;
  record.weekdayName = weekday.name;
  for (int d = 0; d < 7; ++d) {
    if (weekday.name == kWeekdayNames[d]) return d;
  }
  return -1;
}

}  // namespace calloscn
