#pragma once
// The rule of a caller entry, written once for both decoders
// (analysis/entry_decoders.h): countEntry reads the fields in the order the
// rule needs them and counts the entry, or stops the run on it.

#include <cstddef>
#include <cstdint>

#include "analysis/call_record.h"
#include "analysis/calendar_day.h"
#include "analysis/entry_stop.h"
#include "analysis/scan_context.h"
#include "analysis/tallies.h"

namespace calloscn {

// An entry that would stop the run: thrown, or, when the filter skips bad
// entries, counted as left out.
[[gnu::noinline, gnu::cold]] inline void leaveOutOrStop(EntryStop stop, ScanContext& context) {
  if (!context.filter || !context.filter->skipBad) throw stop;
  ++context.leftOut->badEntries;
}

// The same, noted in the record of an entry left out; false, for
// countEntry to return.
[[gnu::always_inline]] inline bool stopOn(EntryStop stop, ScanContext& context, CallRecord& record) {
  leaveOutOrStop(stop, context);
  record.stop = stop;
  return false;
}

// The counts of a call whose speed a slot holds, and the rows that show it
// (dayIndex -1 for a weekday name that is none).
inline void countAcceptedCall(const CallRecord& record, int dayIndex, ScanContext& context, Tallies& tallies) {
  const unsigned slots = record.slots;
  const auto firstSlot = static_cast<std::size_t>(record.firstSlot);
  if (dayIndex >= 0) ++tallies.callsByDay[static_cast<std::size_t>(dayIndex)];
  if ((slots & (slots - 1)) == 0) {
    ++tallies.callsByBaud[firstSlot];  // the usual case: one slot holds the rate
  } else {
    for (std::size_t k = 0; k < 8; ++k) tallies.callsByBaud[k] += (slots >> k) & 1u;
  }
  ++tallies.acceptedCalls;
  context.progress.entryAccepted(record.node, record.hour, context.rateForms[firstSlot]);
}

// What the caller of countEntry knows of the context, so that the compiler
// lays each form out without the work it does not need.
enum class RuleForm {
  any,          // the context as it comes, without a history (the general decoder's entries)
  countsOnly,   // neither observations nor a filter
  noting,       // observations, no filter (-v)
  filtered,     // a filter, observations or not (a window, --skip-bad)
  withHistory,  // observations and a history, a filter or not (--json)
};

// Counts the entry that decoder reads into tallies, or throws EntryStop or
// a field's run error. False when the filter left the entry out as bad
// instead of stopping; the record's stop then says why.
template <RuleForm kForm = RuleForm::any, typename Decoder>
[[gnu::always_inline]] inline bool countEntry(Decoder& decoder, ScanContext& context, Tallies& tallies) {
  CallRecord& record = decoder.record;
  constexpr bool kMayNote = kForm != RuleForm::countsOnly;
  constexpr bool kMayFilter = kForm == RuleForm::any || kForm == RuleForm::filtered || kForm == RuleForm::withHistory;
  const EntryFilter* const filter = kMayFilter ? context.filter : nullptr;
  ScanObservations* const seen = kMayNote ? context.observations : nullptr;
  if ((kForm == RuleForm::noting || kForm == RuleForm::withHistory) && !seen) __builtin_unreachable();
  if (kForm == RuleForm::filtered && !filter) __builtin_unreachable();

  // The rule, in order: the hour, the node check, the speed, the date check
  // of an entry that a slot counts, the window, the counts, the history.

  // Every entry is seen (row 10).
  ++tallies.callersSeen;
  context.progress.entrySeen();

  // An hour 0 ... 23 is counted: without a filter at once, before the node
  // check, as the board's own program counted it; with one, once the entry
  // is known to be counted.
  decoder.readHour();
  const bool hourCounted = static_cast<unsigned>(record.hour) <= 23;
  if (!filter && hourCounted) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];

  // A node above the node count stops the run.
  decoder.readNode();
  if (record.node > context.settings.nodeCount) [[unlikely]] {
    return stopOn(EntryStop{ScanFault::Field::node, static_cast<float>(record.node)}, context, record);
  }

  // Only an entry whose speed a slot holds has its date read, and a month
  // below 1 or a day above 31 stops the run: the weekday formula cannot
  // take them.
  decoder.readSpeed();
  const bool accepted = record.slots != 0;
  if (accepted) {
    decoder.readDate();
    if (!(record.month >= 1)) [[unlikely]] {
      return stopOn(EntryStop{ScanFault::Field::month, record.month}, context, record);
    }
    if (record.day > 31) [[unlikely]] {
      return stopOn(EntryStop{ScanFault::Field::day, record.day}, context, record);
    }
  }

  // With a window, an entry dated outside it is counted by nothing more.
  // With observations, the entry's day is noted, and then its speed;
  // without a filter, the history counts every entry noted, and so the
  // span of their days is noted from it once the scan is done
  // (ScanContext::handOverHistory).
  if constexpr (kMayFilter) {
    if (filter) {
      const bool windowed = filter->windowed();
      const CalendarDay entryDay = seen || windowed ? decoder.calendarDay() : 0;
      if (seen) seen->noteDay(entryDay);
      if (windowed && !filter->holds(entryDay)) {
        ++context.leftOut->outsideWindow;
        return true;
      }
      if (hourCounted) ++tallies.callsByHour[static_cast<std::size_t>(record.hour)];
    } else if (kForm != RuleForm::withHistory && seen) {
      seen->noteDay(decoder.calendarDay());
    }
  } else if constexpr (kMayNote) {
    seen->noteDay(decoder.calendarDay());
  }

  if (accepted) countAcceptedCall(record, decoder.weekdayIndex(), context, tallies);

  if constexpr (kMayNote) {
    if (seen) {
      if (record.notedCalls) {
        ++*record.notedCalls;
      } else if (accepted) {
        seen->noteCountedSpeed(record.baud, 1);
      } else {
        seen->noteSpeed(record.baud, 1);
      }
    }
  }

  // The history counts what the speeds seen count: every entry that got
  // this far, whatever its speed.
  if constexpr (kForm == RuleForm::withHistory) {
    const auto date = decoder.datePieces();
    context.historyCounter.count(date.month, date.day, date.yearPiece, record.hour, record.node);
  }
  return true;
}

}  // namespace calloscn
