#pragma once
// A part of an open text file read as plain stretches (text/plain_stretch.h)
// with pread, so that several threads can read parts of one file at once
// without moving anyone's place in it. The parts run from line start to
// line start: an item never spans two of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace calloscn {

// The first line start at or after offset: offset itself when it is 0 or
// the byte before it is an LF, else just past the next LF; limit when no
// LF comes before it. Nothing when the file cannot be read there.
std::optional<std::uint64_t> lineStartFrom(int fd, std::uint64_t offset, std::uint64_t limit);

// The last line start at or before length, the file's length: just past
// the last LF of its first length bytes, 0 when none of the last
// kLastLineLook of them is one (a file of lone CRs, or whose last line is
// longer than any a host writes, is not looked through to its start).
// Nothing when the file cannot be read.
inline constexpr std::uint64_t kLastLineLook = 4u << 20;
std::optional<std::uint64_t> lastLineStart(int fd, std::uint64_t length);

class StretchReader {
 public:
  // The bytes [begin, end) of the file open as fd, which must stay open
  // while the reader is used; begin and end are line starts.
  StretchReader(int fd, std::uint64_t begin, std::uint64_t end);
  ~StretchReader();
  StretchReader(const StretchReader&) = delete;
  StretchReader& operator=(const StretchReader&) = delete;

  // The next plain stretch of the part, valid until the next call; empty
  // once the part is read. Nothing when the bytes that follow are not a
  // plain stretch (a quote, a NUL, a CTRL-Z, a line too long for the
  // buffer), cannot be read, or end before `end` (the file became
  // shorter): such a part is for an item reader to read.
  std::optional<std::string_view> next();
  // The file offset of a byte of the stretch returned last.
  std::uint64_t offsetOf(const char* at) const { return stretchOffset_ + static_cast<std::uint64_t>(at - stretchStart_); }

 private:
  int fd_;
  std::uint64_t readOffset_;  // the file offset of the next byte to read
  std::uint64_t end_;
  std::size_t capacity_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t start_ = 0;  // the first byte in the buffer not yet returned
  std::size_t filled_ = 0;
  const char* stretchStart_ = nullptr;
  std::uint64_t stretchOffset_ = 0;
};

}  // namespace calloscn
