#pragma once
// Text files read item by item: an item ends at a comma or a line end, with
// the quote, blank, NUL and CTRL-Z rules that decide what a configuration
// means and where a caller-log entry's fields stand.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textio/file_identity.h"

namespace calloscn {

// The text limit: an item holds at most this many bytes, NULs not counted.
// A longer one is refused rather than cut, so that no configuration value or
// caller-log field is ever read from a clipped item.
inline constexpr int kMaxTextLength = 32767;

class ItemReader {
 public:
  ItemReader();
  ~ItemReader();
  ItemReader(const ItemReader&) = delete;
  ItemReader& operator=(const ItemReader&) = delete;

  // Opens an existing file (configured path). RunError 52, 53, 55, 64, 67,
  // 70, 75, 76 as the file system answers; 75 also for anything but a
  // regular file (a directory, a named pipe, a device).
  void open(std::string_view path);
  // True when no item is left to begin; reads at most one byte ahead.
  bool atEnd();
  // One item as text. RunError 62 past the end, 5 for an item above the
  // text limit, 52 when closed.
  std::string readText();
  // The same item as a view into the reader's storage, valid until the next
  // call on this reader. The caller-log scan uses it to avoid a copy.
  std::string_view readTextView();
  // The buffered rest of the file up to and including its last LF, taken
  // whole, when reading it item by item could meet only unquoted text items
  // within the text limit: it holds no double quote, NUL or CTRL-Z, and a
  // comma, CR or LF at least every 16384 bytes. Items in it then end exactly
  // at its commas, CRs and LFs, so the caller-log scan can look for markers
  // in the stretch as a whole. Empty when the next bytes do not qualify
  // (read them item by item). Valid until the next call on this reader.
  std::string_view takePlainStretch();
  // One item read by the number rule, then rounded to a whole number
  // (roundToInteger) or stored as a single (toSingle), with their errors.
  std::int16_t readInteger();
  float readSingle();
  // The same item exactly as the number rule reads it. The program always
  // converts; the tests and the fuzzer hold the reader to the rule with it.
  double readDouble();
  // RunError 75 when the file is now shorter than the bytes already read
  // from it (or its length cannot be found): it was cut under the reader, as
  // a caller log rotated by copying and truncating it is, so what was read
  // need not be one file's contents. A file that grew is fine. 52 when
  // closed.
  void checkNotShortened();
  // Releases the file; closing a reader that is not open does nothing.
  void close();
  // The file opened last, as it was when open() opened it; it stays known
  // after close(), so that no report is written over an input of the run.
  FileIdentity identity() const;

 private:
  // Implementation state (file descriptor, buffer, positions, end flag).
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace calloscn
