#pragma once
// A large caller log scanned in parts by several threads at once, with
// exactly the outcome of one reader from start to end: the same counts,
// the same progress display, the same first stop or run error at the same
// entry.
//
// The log is cut at line starts into parts of about ScanPlan::partBytes.
// Each thread scans a part into counts of its own, as plain stretches
// (textio/plain_stretch.h), and stops at the part's first stop or error;
// the parts' counts are added in the order of the log, and a stop ends the
// scan as it would there. A part that is not plain from start to end (a
// quote, a NUL, a CTRL-Z, an overlong line) is read instead by the item
// reader, which reads on until it stands at the start of a part again;
// the bytes after the last line start of the log as it was opened, and any
// that it has grown by, are the item reader's too.

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/scan_plan.h"

namespace calloscn {

// The threads that a log of length bytes is scanned with: 1 (one reader
// from start to end) for a log below plan.fromBytes or a process that may
// run on one processor, else as many as plan.threads, the processors and
// kMostScanThreads allow.
int partThreads(const ScanPlan& plan, std::uint64_t length);

// The limit of readItems that reads the log to its end.
inline constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

// What the scan in parts works with: the whole scan's reader (open, not
// read yet), context, counts and records of faults and bad entries, and
// two steps of the whole scan.
struct LogParts {
  ItemReader& log;
  ScanContext& context;
  Tallies& tallies;
  EntryAtFault& atFault;
  std::vector<std::uint64_t>& badOffsets;
  // The item reader reads on from where it stands as the whole scan reads,
  // until it stands at or past the file offset given; true at the log's end.
  std::function<bool(std::uint64_t)> readItems;
  // Puts the progress on the console and gives the renderer a frame.
  std::function<void()> showProgress;
};

// Scans the log with up to `threads` threads, besides the calling one,
// which adds up the parts, shows the progress and reads what is not plain.
// Throws as the whole scan would, after the counts and the progress have
// been brought to where it would have thrown.
void scanLogInParts(const LogParts& parts, int threads);

}  // namespace calloscn
