#pragma once
// The counts that the caller-log scan gathers; the reports read them and
// nothing else of the entries. Every counter is 64 bits wide: a busy board's
// log holds far more calls than 16 bits can count, and a count never wraps.

#include <array>
#include <cstdint>

namespace calloscn {

struct Tallies {
  std::array<std::int64_t, 24> callsByHour{};  // hour 0 ... 23
  std::array<std::int64_t, 7> callsByDay{};    // 0 Sunday ... 6 Saturday
  std::array<std::int64_t, 8> callsByBaud{};   // parallel to Settings::baudRates
  std::int64_t callersSeen = 0;                // every marker occurrence
  std::int64_t acceptedCalls = 0;              // entries whose speed is a configured rate, each once
};

}  // namespace calloscn
