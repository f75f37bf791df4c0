#pragma once
// How the caller-log scan shares a large log among threads. The result is
// the same however it is shared; only the time taken differs.

#include <cstdint>

namespace calloscn {

struct ScanPlan {
  // At most this many threads scan the log; 0: one for each processor the
  // process may run on, 1: the log is read by one reader from start to
  // end. Never more than the processors the process may run on.
  int threads = 0;
  // A log shorter than this is read by one reader: below it starting the
  // threads would cost more than they save.
  std::uint64_t fromBytes = 4u << 20;
  // The log is cut into parts of about this many bytes, each cut moved on
  // to the next line start; a thread scans one part at a time.
  std::uint64_t partBytes = 4u << 20;
};

}  // namespace calloscn
