#pragma once
// The fields of one caller entry, as either decoder of an entry gives them
// to the entry rule (analysis/entry_decoders.h, analysis/entry_rule.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/entry_stop.h"
#include "analysis/speed_cache.h"

namespace calloscn {

// The fields have no initialisers: PlainEntry fills only those that the
// rule reads of the usual entry, so that the record of every entry of a
// large log costs nothing to set up. Any other reader of an entry starts
// from a value-initialised record (CallRecord record{}), all zero.
struct CallRecord {
  std::size_t markerPosition;  // 0-based, in its item
  int hour;
  int node;
  // What the speed piece means (SpeedMatch), and, when the speed cache
  // holds it, the entries at it that wait there to be noted.
  float baud;
  std::uint8_t slots;  // bit k: slot k holds the speed
  int firstSlot;
  std::int64_t* notedCalls;
  // The date of an entry whose speed a slot holds, each piece as read; a
  // date of blanks and digits also as plain pieces, the year as its piece.
  float month;
  float day;
  float year;  // as a year of 1969 ... 2068
  int plainMonth;
  int plainDay;
  int plainYearPiece;
  float weekdayNumber;
  std::string_view weekdayName;
  // The entry would have stopped the run, and the filter left it out.
  bool leftOut;
  EntryStop stop;   // what it would have stopped on
};

}  // namespace calloscn
