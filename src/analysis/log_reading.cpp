#include "analysis/log_reading.h"

namespace calloscn {

namespace {
// Entries between two chances for the listener to show the progress.
constexpr std::int64_t kEntriesPerFrame = 4096;
}  // namespace

bool readLog(ItemReader& log, ScanInto& into, ScanListener* listener, std::uint64_t limit) {
  std::int64_t nextFrame = into.tallies.callersSeen + kEntriesPerFrame;
  auto maybeShow = [&] {
    if (listener && into.tallies.callersSeen >= nextFrame) {
      nextFrame = into.tallies.callersSeen + kEntriesPerFrame;
      listener->progressed(into.context.progress, into.tallies);
    }
  };
  const bool limited = limit != kNoLimit;
  for (;;) {
    if (limited && log.settledOffset() >= limit) return false;
    // Most of a log comes as plain stretches, in which every item ends at a
    // comma, CR or LF.
    if (const std::string_view stretch = log.takePlainStretch(limit); !stretch.empty()) {
      scanStretch(stretch, log.offsetOf(stretch.data()).value_or(kUnknownOffset), into);
      maybeShow();
      continue;
    }
    if (log.atEnd()) return true;
    scanLogItem(log.readTextView(), log, into);
    maybeShow();
  }
}

}  // namespace calloscn
