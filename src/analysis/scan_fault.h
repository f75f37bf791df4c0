#pragma once
// Where in the caller log an entry or an item lies that ended a run, and
// what in it is at fault.

#include <cstddef>
#include <string>

#include "text/item_reader.h"

namespace calloscn {

// What in the caller log ended a scan, for the line that tells the sysop
// which entry to look at. A run that leaves out the entries that would stop
// it keeps one for each of them, as it would have ended the run.
struct ScanFault {
  enum class Kind {
    none,         // the scan did not end on an entry or an item
    entry,        // an entry stopped the run, or one of its fields could not be read
    refusedItem,  // an item above the text limit (RunError 5)
  };
  // An entry's field, as the entry layout places it.
  enum class Field { none, hour, node, speed, month, day, year };

  Kind kind = Kind::none;
  std::size_t log = 0;  // the log it lies in, among those the scan read (LogRead)
  LinePlace place;  // the entry's marker, or the refused item's start
  // For an entry: the field at fault. A node stop names the node, a date
  // stop the month below 1 or else the day above 31, a run error the first
  // field whose reading fails in the order the scan reads them.
  Field field = Field::none;
  std::string piece;   // that field's characters as the entry holds them
  std::string date;    // the entry's date pieces, "MM-DD-YY" as they stand
  float value = 0;     // the node, month or day as read, for a stop
};

}  // namespace calloscn
