#pragma once
// How the caller-log scan shares a large log among threads. The result is
// the same however it is shared; only the time taken differs.

#include <cstdint>

namespace calloscn {

// Each thread's buffer and the records of its parts waiting to be added
// up take at most about 200 KiB, so that even this many keep a run far
// below 16 MiB; beyond them more threads would only wait for the memory.
inline constexpr int kMostScanThreads = 32;

struct ScanPlan {
  // At most this many threads scan the log; 0: one for each processor the
  // process may run on, 1: the log is read by one reader from start to
  // end. Never more than the processors, nor than kMostScanThreads.
  int threads = 0;
  // The processors the threads are shared among; 0: those the process may
  // run on. Only tests give more than the machine has, so that a
  // one-processor machine still scans in parts.
  int processors = 0;
  // A log shorter than this is read by one reader: below it starting the
  // threads costs about what they save (a run on 2 MiB takes as long
  // either way, one on 4 MiB is 7 % faster with them, on 8 MiB 19 %).
  std::uint64_t fromBytes = 4u << 20;
  // The log is cut into parts of at most this many bytes, each cut moved
  // on to the next line start; a thread scans one part at a time. Below
  // it, parts are made smaller, down to kSmallestPart, so that each thread
  // gets at least kPartsPerThread of them and all end at about the same
  // time.
  std::uint64_t partBytes = 4u << 20;
  static constexpr std::uint64_t kSmallestPart = 1u << 20;
  static constexpr std::uint64_t kPartsPerThread = 16;
};

}  // namespace calloscn
