#pragma once
// The counts that the caller-log scan gathers; the reports read them and
// nothing else of the entries. Every counter is 64 bits wide: a busy board's
// log holds far more calls than 16 bits can count, and a count never wraps.

#include <array>
#include <cstddef>
#include <cstdint>

namespace calloscn {

struct Tallies {
  std::array<std::int64_t, 24> callsByHour{};  // hour 0 ... 23
  std::array<std::int64_t, 7> callsByDay{};    // 0 Sunday ... 6 Saturday
  std::array<std::int64_t, 8> callsByBaud{};   // parallel to Settings::baudRates
  std::int64_t callersSeen = 0;                // every marker occurrence
  std::int64_t acceptedCalls = 0;              // entries whose speed is a configured rate, each once

  // Adds the counts of a later part of the log, so that the counts of its
  // parts, scanned apart, add up to those of the whole.
  Tallies& operator+=(const Tallies& later) {
    for (std::size_t h = 0; h < callsByHour.size(); ++h) callsByHour[h] += later.callsByHour[h];
    for (std::size_t d = 0; d < callsByDay.size(); ++d) callsByDay[d] += later.callsByDay[d];
    for (std::size_t k = 0; k < callsByBaud.size(); ++k) callsByBaud[k] += later.callsByBaud[k];
    callersSeen += later.callersSeen;
    acceptedCalls += later.acceptedCalls;
    return *this;
  }
};

}  // namespace calloscn
