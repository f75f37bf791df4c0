#pragma once
// A large caller log scanned in parts by several threads at once, with
// exactly the outcome of one reader from start to end: the same counts,
// the same progress, the same first stop or run error at the same entry.

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/entry_scan.h"
#include "analysis/scan_listener.h"
#include "analysis/scan_plan.h"
#include "text/item_reader.h"

namespace calloscn {

// The threads that a log of length bytes is scanned with: 1 (one reader
// from start to end) for a log below plan.fromBytes or one processor, else
// as many as plan.threads, the processors and kMostScanThreads allow.
int partThreads(const ScanPlan& plan, std::uint64_t length);

// Scans logs (each open, read in place, not read yet) into `into` with up to
// `threads` threads besides the calling one, which adds up the parts, tells
// the listener of the progress and reads what is not plain. Throws as one
// reader would, after the counts and the progress have been brought to
// where it would have thrown. The logs are read one after the other as if
// each were scanned alone: the threads scan the parts of every
// log, those of the later ones while an earlier one is added up, so that
// many small logs are scanned as fast as one large one. before(k) and
// after(k) are called as the reading of logs[k] begins and ends.
void scanLogsInParts(const std::vector<ItemReader*>& logs, ScanInto& into, ScanListener* listener, int threads,
                     const std::function<void(std::size_t)>& before, const std::function<void(std::size_t)>& after);

}  // namespace calloscn
