#pragma once
// A large caller log scanned in parts by several threads at once, with
// exactly the outcome of one reader from start to end: the same counts,
// the same progress, the same first stop or run error at the same entry.

#include <cstdint>

#include "analysis/entry_scan.h"
#include "analysis/scan_listener.h"
#include "analysis/scan_plan.h"
#include "text/item_reader.h"

namespace calloscn {

// The threads that a log of length bytes is scanned with: 1 (one reader
// from start to end) for a log below plan.fromBytes or one processor, else
// as many as plan.threads, the processors and kMostScanThreads allow.
int partThreads(const ScanPlan& plan, std::uint64_t length);

// Scans log (open, not read yet) into `into` with up to `threads` threads
// besides the calling one, which adds up the parts, tells the listener of
// the progress and reads what is not plain. Throws as the one reader would,
// after the counts and the progress have been brought to where it would
// have thrown.
void scanLogInParts(ItemReader& log, ScanInto& into, ScanListener* listener, int threads);

}  // namespace calloscn
