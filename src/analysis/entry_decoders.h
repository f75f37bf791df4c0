#pragma once
// The two readers of a caller entry's fields: ItemEntry for any entry,
// PlainEntry for the usual one. Both give the same CallRecord for the same
// entry.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/calendar_day.h"
#include "analysis/call_record.h"
#include "analysis/entry_layout.h"
#include "analysis/plain_piece.h"
#include "analysis/scan_context.h"
#include "analysis/scan_fault.h"
#include "analysis/weekday.h"

namespace calloscn {

// An entry's date pieces, each read as blanks and digits: -1 for any other
// piece, and for every piece of an entry whose item does not hold them
// whole. The day they name is dayOfDatePieces'.
struct DatePieces {
  int month;
  int day;
  int yearPiece;
};

// The characters of item from 0-based position pos, at most length of them;
// fewer, or none, where the item ends first.
inline std::string_view pieceOf(std::string_view item, std::size_t pos, std::size_t length) {
  if (pos >= item.size()) return {};
  return item.substr(pos, length);
}

// The speed piece's six characters as one number, the key of its place in
// the speed cache. The wide form reads them with one 8-byte load, for an
// item that runs on two characters past the piece, as it does after a real
// speed piece; the narrow form reads only the six.
static_assert(entry_layout::kSpeed.length == 6);
inline constexpr std::size_t kWideSpeedEnd = entry_layout::kSpeed.offset + sizeof(std::uint64_t);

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

// Any entry: the marker at 0-based position p of item. Each piece is read
// by the number rule, and only when the entry rule asks for that field, so
// that a piece that cannot be read ends the scan where the rule reads it.
class ItemEntry {
 public:
  ItemEntry(std::string_view item, std::size_t p, ScanContext& context, CallRecord& record)
      : item_(item), p_(p), context_(context), record(record) {
    record.markerPosition = p;
  }

  void readHour();
  void readNode();
  // Looks the speed piece up in the cache, and reads and matches it when
  // the cache does not hold it.
  void readSpeed();
  void readDate();
  // The day the date pieces name when each lies whole in the item and is
  // blanks and digits; 0 for any other entry. A piece that is not blanks
  // and digits is not read by the number rule, as its errors would end a
  // run that without -v or a window goes on.
  CalendarDay calendarDay() const;
  DatePieces datePieces() const;
  // The weekday counter of a date readDate read, -1 for a weekday name
  // that the formula does not give.
  int weekdayIndex();

  // The field being read, or the last one read.
  ScanFault::Field field() const { return field_; }

 private:
  std::string_view item_;
  std::size_t p_;
  ScanContext& context_;
  ScanFault::Field field_ = ScanFault::Field::none;

  void takeSpeed(const SpeedMatch& speed);

 public:
  CallRecord& record;
};

// The usual entry: its item from the marker on (a plain stretch's entry),
// whose pieces are all blanks and digits and whose speed piece the cache
// knows. It is read whole at once.
class PlainEntry {
 public:
  // Reads entry into record when it is the usual entry: long enough for the
  // wide speed load, every piece that the rule will read blanks and digits,
  // a speed piece met before. False, with nothing changed but record, for
  // any other entry, which ItemEntry takes. kEveryDate: the date pieces of
  // every entry are read, for the day that a window or -v asks of it;
  // without, only those of an entry that a slot counts.
  template <bool kEveryDate>
  static bool read(std::string_view entry, ScanContext& context, CallRecord& record) {
    using namespace entry_layout;
    if (entry.size() < kWideSpeedEnd) return false;
    const char* e = entry.data();
    const int hour = plainPair(e + kHour.offset);
    const int node = plainPair(e + kNode.offset);
    if ((hour | node) < 0) return false;
    const std::uint64_t key = wideSpeedKey(e + kSpeed.offset);
    SpeedCache& cache = context.speedCache;
    const std::size_t place = SpeedCache::placeOf(key);
    const SpeedMatch& speed = cache.places[place];
    if (!speed.used || speed.key != key) return false;
    const std::uint8_t slots = speed.slots;
    if (kEveryDate || slots != 0) {
      const int month = plainPair(e + kMonth.offset);
      const int day = plainPair(e + kDay.offset);
      const int year = plainPair(e + kYear.offset);
      // Only a counted entry has its date read by the number rule; for the
      // day, a piece that is not blanks and digits names none.
      if (slots != 0 && (month | day | year) < 0) return false;
      record.plainMonth = month;
      record.plainDay = day;
      record.plainYearPiece = year;
      record.month = static_cast<float>(month);
      record.day = static_cast<float>(day);
    } else {
      // Never read; set so that no compiler need prove it.
      record.plainMonth = record.plainDay = record.plainYearPiece = 0;
      record.month = record.day = 0;
    }
    record.hour = hour;
    record.node = node;
    record.baud = speed.baud;
    record.slots = slots;
    record.firstSlot = speed.firstSlot;
    record.notedCalls = &cache.notedCalls[place];
    return true;
  }

  explicit PlainEntry(CallRecord& record) : record(record) {}

  // read() has read every field.
  void readHour() {}
  void readNode() {}
  void readSpeed() {}
  void readDate() {}
  // For a record that read<true> made.
  CalendarDay calendarDay() const {
    return dayOfDatePieces(record.plainMonth, record.plainDay, record.plainYearPiece);
  }
  DatePieces datePieces() const { return {record.plainMonth, record.plainDay, record.plainYearPiece}; }
  int weekdayIndex() const { return weekdayOfPlainDate(record.plainMonth, record.plainDay, record.plainYearPiece); }

  CallRecord& record;
};

}  // namespace calloscn
