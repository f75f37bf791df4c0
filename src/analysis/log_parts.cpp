#include "analysis/log_parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <utility>

#include "analysis/day_counts.h"
#include "analysis/log_reading.h"
#include "analysis/ordered_work.h"
#include "analysis/scan_history.h"
#include "text/stretch_reader.h"
#include "system/usable_cores.h"

// The log is cut at line starts into parts of about ScanPlan::partBytes.
// Each thread scans a part into counts of its own, as plain stretches
// (text/plain_stretch.h), and stops at the part's first stop or error; the
// parts' counts are added in the order of the log, and a stop ends the scan
// as it would there. A part that is not plain from start to end (a quote, a
// NUL, a CTRL-Z, an overlong line) is read instead by the item reader, which
// reads on until it stands at the start of a part again; the bytes after
// the last line start of the log as it was opened, and any that it has
// grown by, are the item reader's too.

namespace calloscn {

namespace {

// A part whose thread leaves out more bad entries than this, or notes more
// distinct speeds, is read by the item reader instead, so that the parts
// waiting to be added up stay small whatever the log holds.
constexpr std::int64_t kBadEntriesPerPart = 64;
constexpr std::size_t kSpeedsPerPart = 256;
// How many parts each thread may run ahead of the one added up last.
constexpr std::size_t kPartsAheadPerThread = 2;

// What a thread made of one part.
struct PartResult {
  bool empty = false;    // no line starts in it: nothing to do
  bool bounded = false;  // begin and end were found
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // Scanned from begin to end as plain stretches, or up to the entry that
  // failed; else the part is for the item reader.
  bool scanned = false;
  Tallies tallies;
  ProgressDisplay progress;
  ScanObservations seen;
  ScanHistory history;  // but the days, which the day counts hold
  DayCounts days;
  LeftOutEntries leftOut;
  std::vector<std::uint64_t> badOffsets;
  std::exception_ptr failure;  // the stop or run error the part ended on
  EntryAtFault atFault;
};

// Part `number` of the first `end` bytes of the log, cut every partBytes,
// each cut moved on to a line start. Once badListFull, the whole scan
// keeps no more bad entries, and neither does the part: it only counts
// them.
PartResult scanPart(const ScanContext& whole, int fd, std::uint64_t partBytes, std::uint64_t end, std::size_t number,
                    const std::atomic<bool>& badListFull, const std::atomic<bool>& givenUp) {
  PartResult part;
  // The part begins at the first line start from its cut on. When none
  // comes before the next cut, the part is empty: its lines are the
  // part's before it. So no part looks beyond its own bytes for its
  // start, and a stretch without LFs is looked through only once, by the
  // part it ends.
  const std::uint64_t nextCut = std::min(end, (number + 1) * partBytes);
  const std::optional<std::uint64_t> begin = lineStartFrom(fd, number * partBytes, nextCut);
  if (!begin) return part;
  if (*begin == nextCut) {
    part.empty = true;
    return part;
  }
  const std::optional<std::uint64_t> partEnd = lineStartFrom(fd, nextCut, end);  // end for the last part
  if (!partEnd) return part;
  part.bounded = true;
  part.begin = *begin;
  part.end = *partEnd;

  const bool keepingBad = !badListFull.load(std::memory_order_acquire);
  part.leftOut.keptAtMost = keepingBad ? static_cast<std::size_t>(kBadEntriesPerPart) : 0;
  ScanContext context(whole.settings, whole.observations ? &part.seen : nullptr, whole.filter,
                      whole.filter ? &part.leftOut : nullptr, whole.history ? &part.history : nullptr);
  StretchReader reader(fd, part.begin, part.end);
  ScanInto into{context, part.tallies, part.badOffsets, part.atFault};
  try {
    for (;;) {
      if (givenUp.load(std::memory_order_relaxed)) return part;
      const std::optional<std::string_view> stretch = reader.next();
      if (!stretch) return part;
      if (stretch->empty()) break;
      scanStretch(*stretch, reader.offsetOf(stretch->data()), into);
      if ((keepingBad && part.leftOut.badEntries > kBadEntriesPerPart) ||
          part.seen.uncountedSpeeds.size() + part.seen.countedSpeeds.size() > kSpeedsPerPart) {
        return part;
      }
    }
  } catch (...) {
    part.failure = std::current_exception();
  }
  context.handOverCounts();
  part.days = context.historyCounter.takeDays();
  part.progress = context.progress;
  part.scanned = true;
  return part;
}

// Adds a scanned part to the whole scan's counts, progress and records,
// and throws its failure, if it ended on one, as the whole scan would.
void addPart(ScanInto& into, PartResult& part) {
  into.tallies += part.tallies;
  into.context.progress.append(part.progress);
  if (into.context.observations) into.context.observations->add(part.seen);
  if (into.context.history) into.context.historyCounter.add(part.history, part.days);
  if (LeftOutEntries* const leftOut = into.context.leftOut) {
    leftOut->outsideWindow += part.leftOut.outsideWindow;
    leftOut->badEntries += part.leftOut.badEntries;
    for (std::size_t k = 0; k < part.leftOut.bad.size() && leftOut->bad.size() < leftOut->keptAtMost; ++k) {
      leftOut->bad.push_back(std::move(part.leftOut.bad[k]));
      into.badOffsets.push_back(part.badOffsets[k]);
    }
  }
  if (part.failure) {
    into.atFault = std::move(part.atFault);
    std::rethrow_exception(part.failure);
  }
}

// The size of the parts of a log of length bytes for `threads` threads.
std::uint64_t partBytesFor(const ScanPlan& plan, std::uint64_t length, int threads) {
  const std::uint64_t even = length / (static_cast<std::uint64_t>(threads) * ScanPlan::kPartsPerThread);
  return std::max<std::uint64_t>(1, std::min(plan.partBytes, std::max(ScanPlan::kSmallestPart, even)));
}

}  // namespace

int partThreads(const ScanPlan& plan, std::uint64_t length) {
  if (plan.threads == 1 || length < plan.fromBytes) return 1;
  const int cores = plan.processors > 0 ? plan.processors : usableCores();
  int threads = std::min(plan.threads > 0 ? std::min(plan.threads, cores) : cores, kMostScanThreads);
  const std::uint64_t partCount = length / partBytesFor(plan, length, threads) + 1;
  if (partCount < static_cast<std::uint64_t>(threads)) threads = static_cast<int>(partCount);
  return threads;
}

void scanLogsInParts(const std::vector<ItemReader*>& logs, ScanInto& into, ScanListener* listener, int threads,
                     const std::function<void(std::size_t)>& before, const std::function<void(std::size_t)>& after) {
  // Each log is cut into parts up to its last line start (none for a log
  // without one, which its reader reads whole), all of one size; the parts
  // are numbered through the logs in order.
  struct Cut {
    int fd;
    std::uint64_t end;  // the last line start
    std::size_t first;  // the number of its first part
    std::size_t count;
  };
  std::vector<Cut> cuts;
  std::uint64_t total = 0;
  for (ItemReader* log : logs) {
    const std::optional<std::uint64_t> end = lastLineStart(log->descriptor(), log->lengthAtOpen());
    cuts.push_back({log->descriptor(), end.value_or(0), 0, 0});
    total += cuts.back().end;
  }
  const std::uint64_t partBytes = partBytesFor(into.context.settings.plan, std::max<std::uint64_t>(total, 1), threads);
  std::size_t count = 0;
  for (Cut& cut : cuts) {
    cut.first = count;
    cut.count = static_cast<std::size_t>((cut.end + partBytes - 1) / partBytes);
    count += cut.count;
  }
  // Set once the whole scan has kept every bad entry it keeps.
  std::atomic<bool> badListFull = false;
  auto noteBadListFull = [&] {
    const LeftOutEntries* const leftOut = into.context.leftOut;
    if (leftOut && leftOut->bad.size() >= leftOut->keptAtMost) badListFull.store(true, std::memory_order_release);
  };
  noteBadListFull();
  OrderedWork<PartResult> work(threads, count, kPartsAheadPerThread * static_cast<std::size_t>(threads),
                               [&](std::size_t number, const std::atomic<bool>& givenUp) {
                                 const Cut& cut = *std::prev(std::upper_bound(
                                     cuts.begin(), cuts.end(), number,
                                     [](std::size_t n, const Cut& c) { return n < c.first; }));
                                 return scanPart(into.context, cut.fd, partBytes, cut.end, number - cut.first,
                                                 badListFull, givenUp);
                               });
  std::size_t number = 0;
  for (std::size_t k = 0; k < logs.size(); ++k) {
    ItemReader& log = *logs[k];
    const Cut& cut = cuts[k];
    before(k);
    std::uint64_t position = 0;  // every entry before this file offset is counted
    bool reading = false;        // the item reader stands at position, which begins no part
    bool readToEnd = false;      // the item reader came to the log's end (a CTRL-Z)
    for (; number < cut.first + cut.count; ++number) {
      PartResult part = work.take(number);
      // The parts after the log's end are taken only to keep the order.
      if (part.empty || readToEnd) continue;
      if (!reading && part.scanned && part.begin == position) {
        addPart(into, part);
        noteBadListFull();
        position = part.end;
        if (listener) listener->progressed(into.context.progress, into.tallies);
        continue;
      }
      if (!reading) log.seekTo(position);
      if (readLog(log, into, listener, part.bounded ? part.end : kNoLimit)) {
        readToEnd = true;
        continue;
      }
      noteBadListFull();
      position = log.settledOffset();
      reading = !(part.bounded && position == part.end);
    }
    if (!readToEnd) {
      if (!reading) log.seekTo(position);
      readLog(log, into, listener);
    }
    after(k);
  }
}

}  // namespace calloscn
