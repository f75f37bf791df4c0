// The item reader on any file: text and number items in turn until the
// end, each a value or a RunError.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "textio/item_reader.h"
#include "textio/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  calloscn::fuzzing::writeFile("items", data, size);
  calloscn::ItemReader reader;
  reader.open("items");
  for (int i = 0; i < 100000; ++i) {
    try {
      if (reader.atEnd()) break;
      switch (i % 4) {
        case 0: (void)reader.readText(); break;
        case 1: (void)reader.readInteger(); break;
        case 2: (void)reader.readSingle(); break;
        default: (void)reader.readTextView(); break;
      }
    } catch (const calloscn::RunError& e) {
      if (e.number == 62) break;
    }
  }
  return 0;
}
