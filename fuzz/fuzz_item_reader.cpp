// The item reader on any file: text and number items in turn until the
// end, each a value or a RunError, never a crash.
//
// The reader takes the file in large gulps, so a small input would never
// cross a buffer refill. Each input is therefore read twice: once as the
// file system delivers it, once with every read cut to a few bytes. Both
// readings must give the same items and the same errors in the same order;
// a difference is a fault in the handling of a refill (a CR LF split
// between two reads, a quote or a NUL at a buffer's edge, the item limit).
//
// Input layout: byte 0 sets the size of the short reads (1 ... 64 bytes),
// byte 1 how often the rest is repeated to make the file (1 ... 16 times,
// enough to pass the 32767-byte item limit) and where the cycle of reads
// starts; the rest is the file's contents.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/item_reader.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace {

// The file's contents, served from memory in short reads: a system call
// per few bytes would make the search crawl. Only one file is open at a
// time, so the descriptor is not needed.
std::string gContents;
std::size_t gReadSize = 1;
std::size_t gOffset = 0;

ssize_t shortRead(int, void* buf, std::size_t count) {
  const std::size_t n = std::min({count, gReadSize, gContents.size() - gOffset});
  std::memcpy(buf, gContents.data() + gOffset, n);
  gOffset += n;
  return static_cast<ssize_t>(n);
}

// One step of a reading and what it gave, as comparable text.
std::vector<std::string> readAll(int firstOp) {
  std::vector<std::string> steps;
  calloscn::ItemReader reader;
  reader.open("items");
  for (int i = 0; i < 200000; ++i) {
    std::string step;
    try {
      switch ((firstOp + i) % 6) {
        case 0: step = "T" + reader.readText(); break;
        case 1: step = "I" + std::to_string(reader.readInteger()); break;
        case 2: step = "S" + std::to_string(reader.readSingle()); break;
        case 3: step = "V" + std::string(reader.readTextView()); break;
        case 4: step = reader.atEnd() ? "E1" : "E0"; break;
        default: step = "D" + std::to_string(reader.readDouble()); break;
      }
    } catch (const calloscn::RunError& e) {
      step = "R" + std::to_string(e.number) + " " + calloscn::siteText(e.site);
      steps.push_back(step);
      if (e.number == 62) break;
      continue;
    }
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t readSize = 1 + data[0] % 64;
  const int repeats = 1 + (data[1] & 15);
  const int firstOp = data[1] >> 4;
  gContents.clear();
  for (int r = 0; r < repeats; ++r) gContents.append(reinterpret_cast<const char*>(data + 2), size - 2);
  calloscn::fuzzing::writeFile("items", reinterpret_cast<const std::uint8_t*>(gContents.data()), gContents.size());

  const std::vector<std::string> whole = readAll(firstOp);
  calloscn::SysCallsGuard guard;
  calloscn::sysCalls().read = shortRead;
  gReadSize = readSize;
  gOffset = 0;
  const std::vector<std::string> pieces = readAll(firstOp);
  if (whole != pieces) std::abort();
  return 0;
}
