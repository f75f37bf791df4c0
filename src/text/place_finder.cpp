#include "text/place_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "text/byte_search.h"

// A place's definition, which the pass holds to whatever the chunks:
//   - its line is 1 plus the line ends before it, counted as the reader
//     ends lines: a CR LF is one line end, and so is a lone CR or a lone LF;
//     its line starts just after the last CR or LF before it (so the LF of a
//     CR LF starts a line of its own for a place on that LF);
//   - its text runs from its line's start, or kPlaceTextBefore bytes before
//     it when the line starts further back (cutBefore), to the first CR, LF
//     or CTRL-Z at or after it, or the end of the file; or it stops at
//     kPlaceTextAfter bytes from it when the line goes on (cutAfter);
//   - its line's text runs from the line's start to the same end, at most
//     kLineTextLimit bytes of it (lineCut when the line holds more), and is
//     the first place's of the line for every later place on it;
//   - both texts have their NULs dropped.
//
// In a caller log nearly every byte lies far from any place, and in a log
// read once the finder is fed every one of them; there the pass only counts
// line ends, 64 bytes at a time, and keeps what a place on the unfinished
// line would need: that line's start, its first non-NUL bytes and its last
// raw bytes, taken once a chunk rather than once a line.

namespace calloscn {

namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool endsText(unsigned char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// The line ends that the n bytes at p hold, a CR LF counted once, also when
// its CR is the byte before them (afterReturn).
template <SearchWidth W>
[[gnu::always_inline]] inline std::uint64_t lineEndsAs(const unsigned char* p, std::size_t n, bool afterReturn) {
  std::uint64_t count = 0;
  std::uint64_t carry = afterReturn ? 1 : 0;  // a CR just before the block
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const std::uint64_t returns = maskOf64As<W, '\r'>(p + i);
    const std::uint64_t feeds = maskOf64As<W, '\n'>(p + i);
    count += static_cast<std::uint64_t>(std::popcount(returns)) +
             static_cast<std::uint64_t>(std::popcount(feeds & ~((returns << 1) | carry)));
    carry = returns >> 63;
  }
  for (; i < n; ++i) {
    if (p[i] == '\r' || (p[i] == '\n' && carry == 0)) ++count;
    carry = p[i] == '\r' ? 1 : 0;
  }
  return count;
}

#if defined(__x86_64__)
[[gnu::target("avx2,popcnt")]] std::uint64_t lineEndsAvx2(const unsigned char* p, std::size_t n, bool afterReturn) {
  return lineEndsAs<SearchWidth::avx2>(p, n, afterReturn);
}
#endif

std::uint64_t lineEndsBuilt(const unsigned char* p, std::size_t n, bool afterReturn) {
  return lineEndsAs<kBuiltWidth>(p, n, afterReturn);
}

std::uint64_t lineEnds(const unsigned char* p, std::size_t n, bool afterReturn) {
#if defined(__x86_64__)
  if (kSearchWidth == SearchWidth::avx2) return lineEndsAvx2(p, n, afterReturn);
#endif
  return lineEndsBuilt(p, n, afterReturn);
}

// The position of the last CR or LF of the n bytes at p, or kNone. Looked
// for from the end, where a line's few bytes hold it.
std::size_t lastLineEnd(const unsigned char* p, std::size_t n) {
  std::size_t i = n;
  for (; i >= 64; i -= 64) {
    const std::uint64_t ends = maskOf64<'\r', '\n'>(p + i - 64);
    if (ends != 0) return i - 64 + 63 - static_cast<std::size_t>(std::countl_zero(ends));
  }
  while (i > 0) {
    --i;
    if (p[i] == '\r' || p[i] == '\n') return i;
  }
  return kNone;
}

// The position of the first byte of the n at p that is no NUL, or n: a
// line of NULs is passed over 64 bytes at a time.
std::size_t firstNonNul(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const std::uint64_t bytes = ~maskOf64<0>(p + i);
    if (bytes != 0) return i + static_cast<std::size_t>(std::countr_zero(bytes));
  }
  for (; i < n; ++i) {
    if (p[i] != 0) return i;
  }
  return n;
}

}  // namespace

std::size_t PlaceFinder::want(std::uint64_t offset) {
  Asked asked;
  asked.offset = offset;
  if (ended_ || offset < fed_ || offset < lastWanted_) {
    asked.stage = Stage::none;
  } else {
    lastWanted_ = offset;
  }
  asked_.push_back(std::move(asked));
  return asked_.size() - 1;
}

void PlaceFinder::feed(const unsigned char* data, std::size_t size) {
  if (ended_) return;
  std::size_t at = 0;
  for (;;) {
    while (nextWaiting_ < asked_.size() && asked_[nextWaiting_].stage == Stage::none) ++nextWaiting_;
    // The bytes up to the next place asked for, or to the chunk's end.
    std::size_t to = size;
    if (nextWaiting_ < asked_.size() && asked_[nextWaiting_].offset - fed_ < size - at) {
      to = at + static_cast<std::size_t>(asked_[nextWaiting_].offset - fed_);
    }
    advanceOpen(data + at, to - at);
    count(data + at, to - at);
    at = to;
    if (at == size) return;
    openHere();
  }
}

// The places whose text or line's text is still open take the next bytes,
// which start at fed_.
void PlaceFinder::advanceOpen(const unsigned char* data, std::size_t size) {
  if (size == 0) return;
  std::size_t kept = 0;
  for (const std::size_t k : openTexts_) {
    Asked& asked = asked_[k];
    // The last byte the text can look at is the one kPlaceTextAfter bytes on.
    const std::uint64_t textEnd = asked.offset + kPlaceTextAfter;
    const std::size_t look = static_cast<std::size_t>(std::min<std::uint64_t>(size, textEnd - fed_ + 1));
    bool done = false;
    for (std::size_t i = 0; i < look; ++i) {
      const unsigned char c = data[i];
      if (endsText(c)) {
        done = true;
        break;
      }
      if (fed_ + i == textEnd) {
        asked.place.cutAfter = true;
        done = true;
        break;
      }
      if (c != 0) asked.place.text += static_cast<char>(c);
    }
    if (done) {
      asked.stage = Stage::done;
    } else {
      openTexts_[kept++] = k;
    }
  }
  openTexts_.resize(kept);

  if (!lineOpen_) return;
  Line& line = lines_.back();
  for (std::size_t i = firstNonNul(data, size); i < size; i += 1 + firstNonNul(data + i + 1, size - i - 1)) {
    const unsigned char c = data[i];
    if (endsText(c)) {
      lineOpen_ = false;
      break;
    }
    if (line.text.size() == kLineTextLimit) {
      line.cut = true;
      lineOpen_ = false;
      break;
    }
    line.text += static_cast<char>(c);
  }
  line.done = !lineOpen_;
}

// The pass over the next bytes, which start at fed_: their line ends, and
// what is known of the line they leave unfinished.
void PlaceFinder::count(const unsigned char* data, std::size_t size) {
  if (size == 0) return;
  line_ += lineEnds(data, size, afterReturn_);
  afterReturn_ = data[size - 1] == '\r';
  const std::size_t lastEnd = lastLineEnd(data, size);
  const unsigned char* rest = data;
  std::size_t restSize = size;
  if (lastEnd != kNone) {
    lineStart_ = fed_ + lastEnd + 1;
    head_.clear();
    headOver_ = false;
    tailSize_ = 0;
    rest = data + lastEnd + 1;
    restSize = size - lastEnd - 1;
  }
  fed_ += size;
  // The bytes of the unfinished line: its head while it is short of the
  // limit, whether a byte goes on past it, and its tail.
  for (std::size_t i = headOver_ ? restSize : firstNonNul(rest, restSize); i < restSize;
       i += 1 + firstNonNul(rest + i + 1, restSize - i - 1)) {
    if (head_.size() == kLineTextLimit) {
      headOver_ = true;
      break;
    }
    head_ += static_cast<char>(rest[i]);
  }
  if (restSize >= kPlaceTextBefore) {
    std::memcpy(tail_, rest + restSize - kPlaceTextBefore, kPlaceTextBefore);
    tailSize_ = kPlaceTextBefore;
  } else {
    const std::size_t keep = std::min(tailSize_, kPlaceTextBefore - restSize);
    std::memmove(tail_, tail_ + tailSize_ - keep, keep);
    std::memcpy(tail_ + keep, rest, restSize);
    tailSize_ = keep + restSize;
  }
}

// The pass has come to the places asked for at fed_.
void PlaceFinder::openHere() {
  for (; nextWaiting_ < asked_.size() && asked_[nextWaiting_].offset == fed_; ++nextWaiting_) {
    Asked& asked = asked_[nextWaiting_];
    if (asked.stage == Stage::none) continue;
    asked.place.line = line_;
    asked.place.cutBefore = fed_ - lineStart_ > kPlaceTextBefore;
    for (std::size_t i = 0; i < tailSize_; ++i) {
      if (tail_[i] != 0) asked.place.text += static_cast<char>(tail_[i]);
    }
    // The line of the place asked for before it, when it is the same, is
    // already done or taking bytes: no line end lies between them.
    if (lines_.empty() || lines_.back().start != lineStart_) {
      Line line;
      line.start = lineStart_;
      line.text = head_;
      line.cut = headOver_;
      line.done = headOver_;
      lines_.push_back(std::move(line));
      lineOpen_ = !headOver_;
    }
    asked.line = lines_.size() - 1;
    asked.stage = Stage::open;
    openTexts_.push_back(nextWaiting_);
  }
}

void PlaceFinder::end() {
  for (const std::size_t k : openTexts_) asked_[k].stage = Stage::done;
  openTexts_.clear();
  if (lineOpen_) lines_.back().done = true;
  lineOpen_ = false;
  for (; nextWaiting_ < asked_.size(); ++nextWaiting_) asked_[nextWaiting_].stage = Stage::none;
  ended_ = true;
}

bool PlaceFinder::complete() const {
  if (!openTexts_.empty() || lineOpen_) return false;
  for (std::size_t k = nextWaiting_; k < asked_.size(); ++k) {
    if (asked_[k].stage != Stage::none) return false;
  }
  return true;
}

std::uint64_t PlaceFinder::fed() const { return fed_; }

std::vector<std::optional<LinePlace>> PlaceFinder::take() {
  std::vector<std::optional<LinePlace>> places(asked_.size());
  for (std::size_t k = 0; k < asked_.size(); ++k) {
    Asked& asked = asked_[k];
    if (asked.stage != Stage::done || !lines_[asked.line].done) continue;
    places[k] = std::move(asked.place);
    // A copy of the line's text, however many places the line holds.
    places[k]->lineText = lines_[asked.line].text;
    places[k]->lineCut = lines_[asked.line].cut;
  }
  asked_.clear();
  lines_.clear();
  openTexts_.clear();
  nextWaiting_ = 0;
  lineOpen_ = false;
  return places;
}

}  // namespace calloscn
