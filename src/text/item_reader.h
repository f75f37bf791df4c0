#pragma once
// Text files read item by item: an item ends at a comma or a line end, with
// the quote, blank, NUL and CTRL-Z rules that decide what a configuration
// means and where a caller-log entry's fields stand.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_identity.h"
#include "system/run_error.h"
#include "text/line_place.h"

namespace calloscn {

class LogDecoder;

// The sites of the item reader's run errors.
namespace reader_site {
inline constexpr Site open{0x0002'0010};
inline constexpr Site atEnd{0x0002'0018};
inline constexpr Site readText{0x0002'0020};
inline constexpr Site readInteger{0x0002'0028};
inline constexpr Site readSingle{0x0002'0030};
inline constexpr Site readDouble{0x0002'0038};
inline constexpr Site byte{0x0002'0040};
inline constexpr Site length{0x0002'0048};
inline constexpr Site seek{0x0002'0050};
}  // namespace reader_site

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

  // Opens an existing file (configured path), without waiting and without
  // taking a terminal as the process's own. RunError 52, 53, 55, 64, 67,
  // 70, 75, 76 as the file system answers; 75 also for anything but a
  // regular file (a directory, a named pipe, a device, a terminal), found
  // before a byte is read.
  void open(std::string_view path);
  // Opens the process's standard input (on a descriptor of its own): a
  // regular file that it stands at the start of as open() does, anything
  // else but a directory or a terminal (RunError 75) to be read from a
  // decoder.
  void openStandardInput();
  // True for a regular file read from its start, which the reader can read
  // in place, again and in parts; false for a pipe or a device.
  bool inPlace() const;
  // From here on the items come from the log that decoder gives, as from a
  // new file: the decoder reads the open file (or it stands for a member
  // of it), and must outlive the reading. The places of its bytes are
  // found as they go past, only for the offsets watched before.
  void decodeWith(LogDecoder& decoder);
  // The file offset of a byte whose place will be asked for: a log read
  // from a decoder must be told before the byte has gone past (a bad entry
  // as it is kept); offsets are watched in ascending order. Nothing for a
  // file read in place.
  void watch(std::uint64_t offset);
  // True when no item is left to begin; reads at most one byte ahead.
  bool atEnd();
  // One item as text. RunError 62 past the end, 5 for an item above the
  // text limit, 52 when closed.
  std::string readText();
  // The same item as a view into the reader's storage, valid until the next
  // call on this reader. The caller-log scan uses it to avoid a copy.
  std::string_view readTextView();
  // The buffered rest of the file up to its last LF before the file offset
  // `limit`, taken whole when it is a plain stretch (text/plain_stretch.h);
  // empty when the next bytes are not one. Valid until the next call.
  std::string_view takePlainStretch(std::uint64_t limit = UINT64_MAX);
  // One item read by the number rule, then rounded to a whole number
  // (roundToInteger) or stored as a single (toSingle), with their errors.
  std::int16_t readInteger();
  float readSingle();
  // The same item exactly as the number rule reads it. The program always
  // converts; the tests and the fuzzer hold the reader to the rule with it.
  double readDouble();
  // RunError 75 when the file is now shorter than the bytes already read
  // from it, or, with the system's errno, when its length cannot be found;
  // a file that grew is fine. 52 when closed.
  void checkNotShortened();
  // Where in the file a byte of the item or stretch returned last lies;
  // nothing when `at` is not one of them, the reader is closed, or the file
  // cannot be read again. Reads the file from its start, so it is meant for
  // the place that ended a run, once, and costs the reading nothing.
  std::optional<LinePlace> placeOf(const char* at) const;
  // The file offset of such a byte, or nothing as for placeOf; cheap for a
  // byte of the buffer, as nearly every byte returned is.
  std::optional<std::uint64_t> offsetOf(const char* at) const;
  // The places of the bytes at these file offsets (ascending, each one that
  // offsetOf gave), found in one pass over the file; nothing for a place
  // that cannot be read again, all nothing when closed.
  std::vector<std::optional<LinePlace>> placesOf(const std::vector<std::uint64_t>& offsets) const;
  // Where the item begins that the last read refused as longer than the
  // text limit (RunError 5); nothing when no read has refused one.
  std::optional<LinePlace> placeOfRefusedItem() const;
  // The bytes of the last number item, as the item rules cut it, valid
  // until the next call: the configuration names by it a number item whose
  // value cannot be taken (RunError 6 or 13).
  std::string_view lastNumberItem() const;

  // The file offset at which the next item begins: the line end or the
  // tail of the item returned last is taken first (it may read ahead). The
  // reader at this offset reads on exactly as a new reader started there
  // would. 52 when closed.
  std::uint64_t settledOffset();
  // Goes on from the file offset `offset`, which must be where an item
  // begins (the start of the file, or just after an LF that ends an
  // unquoted item): the bytes before it count as read. 52 when closed, 75
  // when the file cannot be positioned.
  void seekTo(std::uint64_t offset);
  // The file's length when it was opened, and its descriptor for the
  // readers of its stretches in other threads (they use pread, which
  // leaves this reader's place alone); -1 when closed.
  std::uint64_t lengthAtOpen() const;
  int descriptor() const;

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
