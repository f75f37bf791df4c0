#pragma once
// The caller log read by its item reader, from where the reader stands:
// the whole log for one reader, and for a scan in parts the stretches that
// the threads leave to it.

#include <cstdint>

#include "analysis/entry_scan.h"
#include "analysis/scan_listener.h"
#include "text/item_reader.h"

namespace calloscn {

// The limit of readLog that reads the log to its end.
inline constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

// Counts every entry that log reads from where it stands, up to its end or,
// with a limit, until it stands at or past that file offset. With a
// listener, it is told of the progress about every 4096 entries. True when
// the log was read to its end.
bool readLog(ItemReader& log, ScanInto& into, ScanListener* listener, std::uint64_t limit = kNoLimit);

}  // namespace calloscn
