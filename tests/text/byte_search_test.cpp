#include "text/byte_search.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calloscn {
namespace {

using namespace std::string_literals;

constexpr std::size_t npos = std::string_view::npos;

// A text whose last byte is the last one the process may read: a page
// that it may not read follows, so a search that reads past the end of its
// input crashes the test instead of passing by luck.
class AtPageEnd {
 public:
  explicit AtPageEnd(std::string_view text) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (text.size() / page + 2) * page;
    void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    base_ = static_cast<char*>(base);
    char* guard = base_ + size_ - page;
    if (mprotect(guard, page, PROT_NONE) != 0) std::abort();
    data_ = guard - text.size();
    if (!text.empty()) std::memcpy(data_, text.data(), text.size());
    length_ = text.size();
  }
  ~AtPageEnd() { munmap(base_, size_); }
  AtPageEnd(const AtPageEnd&) = delete;
  AtPageEnd& operator=(const AtPageEnd&) = delete;

  std::string_view view() const { return {data_, length_}; }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(data_); }

 private:
  char* base_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t length_ = 0;
};

// The widths this processor can run, the plain one first.
std::vector<SearchWidth> runnableWidths() {
  std::vector<SearchWidth> widths = {SearchWidth::scalar};
  if (kBuiltWidth == SearchWidth::sse2) widths.push_back(SearchWidth::sse2);
  if (kSearchWidth == SearchWidth::avx2) widths.push_back(SearchWidth::avx2);
  return widths;
}

const char* nameOf(SearchWidth w) {
  switch (w) {
    case SearchWidth::scalar: return "plain";
    case SearchWidth::sse2: return "SSE2";
    case SearchWidth::avx2: return "AVX2";
  }
  return "?";
}

// The searches under test, by a width chosen as the test runs. The first-of
// search has no AVX2 version; kSearchWidth's choice is the dispatching one.
std::size_t stopAt(SearchWidth w, const unsigned char* p, std::size_t n) {
  if (w == SearchWidth::scalar) return findFirstOfAs<SearchWidth::scalar, ',', '\r', '\n'>(p, n);
  return findFirstOfAs<kBuiltWidth, ',', '\r', '\n'>(p, n);
}

std::uint64_t stopMask(SearchWidth w, const unsigned char* d) {
  switch (w) {
    case SearchWidth::scalar: return maskOf64As<SearchWidth::scalar, ',', '\r', '\n'>(d);
    case SearchWidth::sse2: return maskOf64As<SearchWidth::sse2, ',', '\r', '\n'>(d);
    case SearchWidth::avx2: return maskOf64As<SearchWidth::avx2, ',', '\r', '\n'>(d);
  }
  return 0;
}

template <FixedText M>
std::size_t textAt(SearchWidth w, std::string_view text, std::size_t from) {
  switch (w) {
    case SearchWidth::scalar: return findTextAs<SearchWidth::scalar, M>(text, from);
    case SearchWidth::sse2: return findTextAs<SearchWidth::sse2, M>(text, from);
    case SearchWidth::avx2: return findTextAs<SearchWidth::avx2, M>(text, from);
  }
  return 0;
}

// ---- Literal cases ----

TEST(ByteSearch, FirstOfStopsAtTheFirstCommaCrOrLf) {
  struct Case {
    std::string text;
    std::size_t expected;
  } const cases[] = {
      {"", 0},
      {"abc", 3},
      {",abc", 0},
      {"ab\rc,", 2},
      {"abc\n", 3},
      {std::string(31, 'x') + ",", 31},          // the last byte of a 32-byte block
      {std::string(32, 'x') + "\r", 32},         // the first byte after one
      {std::string(47, 'x') + "\n,", 47},        // the last byte of the 16-byte block after it
      {std::string(48, 'x') + ",", 48},          // the bytes after the whole blocks
      {std::string(100, 'x'), 100},
      {std::string(40, 'x') + ",\r\n", 40},
      // Neighbours of the three bytes, and the bytes with the top bit added.
      {"+-./\t\x0b\x0c\x0e\xac\x8d\x8a\xff"s + std::string(40, ' '), 52},
      {"\0\x1a\"x"s, 4},
  };
  for (const Case& c : cases) {
    const AtPageEnd text(c.text);
    for (const SearchWidth w : runnableWidths()) {
      EXPECT_EQ(stopAt(w, text.bytes(), c.text.size()), c.expected) << nameOf(w) << " " << c.text.size();
    }
    EXPECT_EQ((findFirstOf<',', '\r', '\n'>(text.bytes(), c.text.size())), c.expected);
  }
}

TEST(ByteSearch, FirstOfTakesEachByteOfItsSet) {
  const std::string text = std::string(20, 'a') + "\"" + std::string(20, 'b') + '\0' + "\x1a";
  const AtPageEnd t(text);
  EXPECT_EQ((findFirstOf<'"', 0, 26>(t.bytes(), text.size())), 20u);
  EXPECT_EQ((findFirstOf<0, 26>(t.bytes(), text.size())), 41u);
  EXPECT_EQ((findFirstOf<26>(t.bytes(), text.size())), 42u);
  EXPECT_EQ((findFirstOf<'c'>(t.bytes(), text.size())), text.size());
}

TEST(ByteSearch, MaskOfAWindowMarksEveryStop) {
  const std::string x(64, 'x');
  struct Case {
    std::string window;
    std::uint64_t expected;
  } const cases[] = {
      {x, 0},
      {"," + x.substr(1), 1},
      {x.substr(1) + "\n", std::uint64_t{1} << 63},
      {x.substr(0, 31) + "\r\r" + x.substr(33), (std::uint64_t{1} << 31) | (std::uint64_t{1} << 32)},
      {x.substr(0, 15) + ",\n" + x.substr(17), (std::uint64_t{1} << 15) | (std::uint64_t{1} << 16)},
      {std::string(64, ','), ~std::uint64_t{0}},
      {std::string(32, '+') + std::string(32, '\x8a'), 0},
      {"a,b\r\nc" + x.substr(6), 0b11010},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.window.size(), 64u);
    const AtPageEnd window(c.window);
    for (const SearchWidth w : runnableWidths()) {
      EXPECT_EQ(stopMask(w, window.bytes()), c.expected) << nameOf(w) << " " << c.window;
    }
    EXPECT_EQ((maskOf64<',', '\r', '\n'>(window.bytes())), c.expected);
  }
}

TEST(ByteSearch, TextIsFoundExactly) {
  const std::string x70(70, 'x');
  struct Case {
    std::string text;
    std::size_t from;
    std::size_t expected;
  } const cases[] = {
      {"called at", 0, 0},
      {"JOHN called at 14", 0, 5},
      {"ccalled at", 0, 1},
      {"called a", 0, npos},
      {"Called at", 0, npos},
      {"called  at", 0, npos},
      {"calledxat", 0, npos},    // first and last letters alone are no match
      {"cxxxxxxxt called at", 0, 10},
      {"called at", 1, npos},
      {"called at", 9, npos},
      {"called at", 10, npos},   // from past the end
      {"", 0, npos},
      {"called atcalled at", 1, 9},
      {x70 + "called at", 0, 70},  // at the last position, past the wide blocks
      {x70 + "called at", 70, 70},
      {x70 + "called a", 0, npos},
      {x70.substr(0, 23) + "called at" + x70, 0, 23},  // across two 16-byte blocks
      {x70.substr(0, 31) + "called at" + x70, 0, 31},  // from the last position of a 32-byte block
      {x70.substr(0, 32) + "called at" + x70, 5, 32},
      {x70 + "called at" + x70 + "called at", 71, 149},
  };
  for (const Case& c : cases) {
    const AtPageEnd text(c.text);
    for (const SearchWidth w : runnableWidths()) {
      EXPECT_EQ(textAt<"called at">(w, text.view(), c.from), c.expected) << nameOf(w) << " " << c.text << " " << c.from;
    }
    EXPECT_EQ(findText<"called at">(text.view(), c.from), c.expected) << c.text;
  }
}

// The marker with any one byte changed, where the plain, the 16-byte and
// the 32-byte searches each look: none of them is a match.
TEST(ByteSearch, OneByteOffIsNoMatch) {
  const std::string marker = "called at";
  for (std::size_t changed = 0; changed < marker.size(); ++changed) {
    std::string nearMiss = marker;
    nearMiss[changed] = 'X';
    for (const std::size_t at : {0u, 5u, 16u, 31u, 40u, 70u, 100u, 121u}) {
      std::string text(130, 'x');
      text.replace(at, nearMiss.size(), nearMiss);
      const AtPageEnd t(text);
      for (const SearchWidth w : runnableWidths()) {
        EXPECT_EQ(textAt<"called at">(w, t.view(), 0), npos) << nameOf(w) << " byte " << changed << " at " << at;
      }
    }
  }
}

TEST(ByteSearch, ShortAndOverlappingTexts) {
  const AtPageEnd twice("xxzzzzab");
  for (const SearchWidth w : runnableWidths()) {
    SCOPED_TRACE(nameOf(w));
    EXPECT_EQ(textAt<"zzz">(w, twice.view(), 0), 2u);
    EXPECT_EQ(textAt<"zzz">(w, twice.view(), 3), 3u);  // an occurrence may overlap the one before
    EXPECT_EQ(textAt<"zzz">(w, twice.view(), 4), npos);
    EXPECT_EQ(textAt<"ab">(w, twice.view(), 0), 6u);
    EXPECT_EQ(textAt<"ba">(w, twice.view(), 0), npos);
  }
}

// ---- The fast searches against the plain ones ----

// A byte from a small alphabet that holds the searched bytes, their
// neighbours and bytes with the top bit set, so that near misses abound.
unsigned char noisyByte(std::mt19937& random, std::string_view alphabet) {
  return static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
}

TEST(ByteSearch, FastFirstOfAgreesWithThePlainOne) {
  std::mt19937 random(1995);
  const std::string alphabet = "xxxxxxxxxxxxxxx+-\t\x0b\x8a\x8d\xac,\r\n"s;
  std::string buffer(600, 'x');
  for (std::size_t n = 0; n <= 300; ++n) {
    for (int trial = 0; trial < 12; ++trial) {
      const std::size_t align = random() % 64;
      // Sparse stops for some inputs, none for others.
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = noisyByte(random, alphabet);
        buffer[align + i] = (trial % 3 == 0 && (c == ',' || c == '\r' || c == '\n')) ? 'y' : static_cast<char>(c);
      }
      const auto* p = reinterpret_cast<const unsigned char*>(buffer.data()) + align;
      const std::size_t plain = stopAt(SearchWidth::scalar, p, n);
      ASSERT_EQ(stopAt(kBuiltWidth, p, n), plain) << n << " " << align;
    }
    // One stop at every position, the last one too, in a text that ends
    // where reading must end.
    for (std::size_t at = 0; at < n; at += (n > 80 ? 7 : 1)) {
      std::string text(n, 'x');
      text[at] = "\r\n,"[at % 3];
      const AtPageEnd t(text);
      for (const SearchWidth w : runnableWidths()) ASSERT_EQ(stopAt(w, t.bytes(), n), at) << nameOf(w) << " " << n;
    }
    const AtPageEnd none(std::string(n, 'x'));
    for (const SearchWidth w : runnableWidths()) ASSERT_EQ(stopAt(w, none.bytes(), n), n) << nameOf(w);
  }
}

TEST(ByteSearch, FastMasksAgreeWithThePlainOne) {
  std::mt19937 random(1996);
  const std::string alphabet = "xxxxxxxxxxxxx+-\t\x0b\x8a\x8d\xac,\r\n"s;
  std::string buffer(128, 'x');
  for (int trial = 0; trial < 4000; ++trial) {
    const std::size_t align = random() % 64;
    for (std::size_t i = 0; i < 64; ++i) buffer[align + i] = static_cast<char>(noisyByte(random, alphabet));
    const auto* d = reinterpret_cast<const unsigned char*>(buffer.data()) + align;
    const std::uint64_t plain = stopMask(SearchWidth::scalar, d);
    for (const SearchWidth w : runnableWidths()) ASSERT_EQ(stopMask(w, d), plain) << nameOf(w) << " " << trial;
  }
  for (std::size_t at = 0; at < 64; ++at) {
    std::string window(64, 'x');
    window[at] = "\n,\r"[at % 3];
    const AtPageEnd w64(window);
    for (const SearchWidth w : runnableWidths()) ASSERT_EQ(stopMask(w, w64.bytes()), std::uint64_t{1} << at) << nameOf(w);
  }
}

// Every occurrence of M in text from each starting place, by one width.
template <FixedText M>
std::vector<std::size_t> occurrences(SearchWidth w, std::string_view text, std::size_t from) {
  std::vector<std::size_t> found;
  for (std::size_t p = textAt<M>(w, text, from); p != npos; p = textAt<M>(w, text, p + 1)) found.push_back(p);
  return found;
}

template <FixedText M>
void expectFastTextSearchesAgree(unsigned seed) {
  std::mt19937 random(seed);
  const std::string_view m = M.view();
  // The text's own bytes, and a few others, make partial matches common.
  const std::string alphabet = std::string(m) + "xx\xff" + std::string(1, '\0');
  for (std::size_t n = 0; n <= 260; ++n) {
    for (int trial = 0; trial < 6; ++trial) {
      std::string text(n, 'x');
      for (char& c : text) c = static_cast<char>(noisyByte(random, alphabet));
      if (n >= m.size()) {
        for (int k = static_cast<int>(random() % 4); k > 0; --k) text.replace(random() % (n - m.size() + 1), m.size(), m);
        if (trial == 0) text.replace(n - m.size(), m.size(), m);  // at the last possible position
      }
      const AtPageEnd t(text);
      const std::size_t from = trial < 3 ? 0 : random() % (n + 2);
      std::vector<std::size_t> expected;
      for (std::size_t p = t.view().find(m, from); p != npos; p = t.view().find(m, p + 1)) expected.push_back(p);
      for (const SearchWidth w : runnableWidths()) {
        ASSERT_EQ(occurrences<M>(w, t.view(), from), expected) << nameOf(w) << " length " << n << " from " << from;
      }
    }
    // One occurrence in a plain background at each place, block edges and
    // the last possible place included.
    if (n >= m.size()) {
      for (std::size_t at = 0; at + m.size() <= n; at += (n > 100 ? 5 : 1)) {
        std::string text(n, 'x');
        text.replace(at, m.size(), m);
        const AtPageEnd t(text);
        for (const SearchWidth w : runnableWidths()) {
          ASSERT_EQ(occurrences<M>(w, t.view(), 0), std::vector<std::size_t>{at}) << nameOf(w) << " " << n;
        }
      }
    }
  }
}

TEST(ByteSearch, FastTextSearchesAgreeWithThePlainOne) {
  expectFastTextSearchesAgree<"called at">(1);
  expectFastTextSearchesAgree<"ab">(2);
  expectFastTextSearchesAgree<"zzz">(3);
  expectFastTextSearchesAgree<"a text longer than a 32-byte block, at 41">(4);
}

}  // namespace
}  // namespace calloscn
