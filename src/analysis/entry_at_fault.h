#pragma once
// The entry that a scan was processing when it ended on it, kept only then,
// on the way out, so that the scan itself pays nothing for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace calloscn {

struct EntryAtFault {
  bool inEntry = false;
  std::string item;           // the item as the scan read it
  std::size_t position = 0;   // its marker's, 0-based in item
  std::optional<std::uint64_t> offset;  // the marker's in the file, when it could be told
};

}  // namespace calloscn
