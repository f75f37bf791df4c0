#include "text/stretch_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/plain_stretch.h"
#include "system/sysio.h"

namespace calloscn {

namespace {

// Each reader's buffer, or the part when it is shorter. A stretch ends at
// the last LF in it, so a line longer than this leaves its part to the
// item reader.
constexpr std::size_t kBufferSize = 128 * 1024;
// How much a search for a line start reads at a time.
constexpr std::size_t kLookSize = 4096;

}  // namespace

std::optional<std::uint64_t> lineStartFrom(int fd, std::uint64_t offset, std::uint64_t limit) {
  if (offset == 0 || offset >= limit) return offset == 0 ? 0 : limit;
  unsigned char look[kLookSize];
  // The LF may be the byte just before offset.
  for (std::uint64_t at = offset - 1; at < limit;) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kLookSize, limit - at));
    const ssize_t n = preadAt(fd, look, count, static_cast<off_t>(at));
    if (n <= 0) return std::nullopt;
    if (const void* lf = std::memchr(look, '\n', static_cast<std::size_t>(n))) {
      return std::min(limit, at + static_cast<std::uint64_t>(static_cast<const unsigned char*>(lf) - look) + 1);
    }
    at += static_cast<std::uint64_t>(n);
  }
  return limit;
}

std::optional<std::uint64_t> lastLineStart(int fd, std::uint64_t length) {
  unsigned char look[kLookSize];
  const std::uint64_t lookFrom = length > kLastLineLook ? length - kLastLineLook : 0;
  for (std::uint64_t end = length; end > lookFrom;) {
    const std::uint64_t at = end - lookFrom > kLookSize ? end - kLookSize : lookFrom;
    const auto count = static_cast<std::size_t>(end - at);
    if (preadAt(fd, look, count, static_cast<off_t>(at)) != static_cast<ssize_t>(count)) return std::nullopt;
    if (const void* lf = memrchr(look, '\n', count)) {
      return at + static_cast<std::uint64_t>(static_cast<const unsigned char*>(lf) - look) + 1;
    }
    end = at;
  }
  return 0;
}

StretchReader::StretchReader(int fd, std::uint64_t begin, std::uint64_t end)
    : fd_(fd),
      readOffset_(begin),
      end_(end),
      capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, end - begin))),
      buffer_(new unsigned char[capacity_]) {}

StretchReader::~StretchReader() = default;

std::optional<std::string_view> StretchReader::next() {
  // The bytes after the stretch returned last move to the buffer's front,
  // and as much of the part as fits follows them.
  const std::size_t kept = filled_ - start_;
  if (start_ > 0) std::memmove(buffer_.get(), buffer_.get() + start_, kept);
  const std::uint64_t keptOffset = readOffset_ - kept;
  start_ = 0;
  filled_ = kept;
  while (filled_ < capacity_ && readOffset_ < end_) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - filled_, end_ - readOffset_));
    const ssize_t n = preadAt(fd_, buffer_.get() + filled_, want, static_cast<off_t>(readOffset_));
    if (n <= 0) return std::nullopt;
    filled_ += static_cast<std::size_t>(n);
    readOffset_ += static_cast<std::uint64_t>(n);
  }
  if (filled_ == 0) return std::string_view();
  const std::size_t length = plainStretchLength(buffer_.get(), filled_);
  // A part ends at a line start, so its last bytes are a whole stretch.
  if (length == 0 || (readOffset_ == end_ && length != filled_)) return std::nullopt;
  start_ = length;
  stretchStart_ = reinterpret_cast<const char*>(buffer_.get());
  stretchOffset_ = keptOffset;
  return std::string_view(stretchStart_, length);
}

}  // namespace calloscn
