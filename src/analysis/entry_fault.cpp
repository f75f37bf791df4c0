#include "analysis/entry_fault.h"

#include <memory>
#include <string>

#include "analysis/call_record.h"
#include "analysis/entry_decoders.h"
#include "analysis/entry_layout.h"
#include "analysis/entry_rule.h"
#include "system/run_error.h"

namespace calloscn {

using namespace entry_layout;

namespace {

Piece placeOf(ScanFault::Field field) {
  using Field = ScanFault::Field;
  switch (field) {
    case Field::hour: return kHour;
    case Field::node: return kNode;
    case Field::speed: return kSpeed;
    case Field::month: return kMonth;
    case Field::day: return kDay;
    case Field::year: return kYear;
    case Field::none: break;
  }
  return Piece{0, 0};
}

// An entry's fault in its field, with the pieces the line shows.
ScanFault faultIn(std::string_view item, std::size_t p, ScanFault::Field field) {
  ScanFault fault;
  fault.kind = ScanFault::Kind::entry;
  fault.field = field;
  const Piece where = placeOf(field);
  fault.piece = std::string(pieceOf(item, p + where.offset, where.length));
  fault.date = std::string(pieceOf(item, p + kMonth.offset, kYear.offset + kYear.length - kMonth.offset));
  return fault;
}

}  // namespace

ScanFault stopFault(std::string_view item, std::size_t p, const EntryStop& stop) {
  ScanFault fault = faultIn(item, p, stop.field);
  fault.value = stop.value;
  return fault;
}

ScanFault entryFault(std::string_view item, std::size_t p, const ScanSettings& settings) {
  // The rule on its own, without a filter, so that a stop is thrown; the
  // context is large, so it is not kept on the stack.
  const auto context = std::make_unique<ScanContext>(settings);
  Tallies tallies;
  CallRecord record{};
  ItemEntry decoder(item, p, *context, record);
  try {
    countEntry(decoder, *context, tallies);
  } catch (const EntryStop& stop) {
    return stopFault(item, p, stop);
  } catch (const RunError&) {
    return faultIn(item, p, decoder.field());
  }
  return ScanFault{};
}

}  // namespace calloscn
