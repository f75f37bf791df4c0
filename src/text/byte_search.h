#pragma once
// The byte searches that reading and scanning a caller log spend nearly all
// their time in: the first byte of a set, the bytes of a set in a 64-byte
// window, and a fixed text, each giving the same answer at every SearchWidth.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace calloscn {

// The bytes a search tests at a time: 1, 16 or 32.
enum class SearchWidth : std::uint8_t { scalar, sse2, avx2 };

// The widest search this build may use on every processor it runs on:
// SSE2, which every x86-64 processor has; else the plain search.
inline constexpr SearchWidth kBuiltWidth =
#if defined(__SSE2__)
    SearchWidth::sse2;
#else
    SearchWidth::scalar;
#endif

// The widest search this processor runs: AVX2 where it has it, else
// kBuiltWidth. Asked of the processor once, as the program starts; no
// search runs before that.
extern const SearchWidth kSearchWidth;

// A text fixed when the program is built, for findText: made from a string
// literal, FixedText{"abc"}, it can be a template argument.
template <std::size_t N>
struct FixedText {
  char bytes[N]{};  // the literal's characters and its closing NUL

  constexpr FixedText(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = literal[i];
  }
  constexpr std::size_t size() const { return N - 1; }
  constexpr std::string_view view() const { return {bytes, N - 1}; }
};

namespace byte_search_detail {

template <unsigned char... Cs>
inline bool isOneOf(unsigned char c) {
  return ((c == Cs) || ...);
}

#if defined(__SSE2__)
// 0xFF in each lane of a that holds one of Cs.
template <unsigned char... Cs>
inline __m128i hitsSse2(__m128i a) {
  __m128i hit = _mm_setzero_si128();
  ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(Cs))))), ...);
  return hit;
}

inline __m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

#if defined(__x86_64__)
// The AVX2 searches cannot be inlined into callers built for every x86-64
// processor, so they are called. They are static: a compiler that knows
// a callee's own copy keeps the caller's values in the registers the
// callee leaves alone, instead of saving them around every call.
template <unsigned char... Cs>
[[gnu::target("avx2")]] inline __m256i hitsAvx2(__m256i a) {
  __m256i hit = _mm256_setzero_si256();
  ((hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(Cs))))), ...);
  return hit;
}

template <unsigned char... Cs>
[[gnu::target("avx2")]] static std::uint64_t maskOf64Avx2(const unsigned char* d) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 64; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hitsAvx2<Cs...>(a)))) << i;
  }
  return mask;
}

// The first position of M from i on, 32 positions at a time, or npos; i is
// left where the whole blocks end. last is the last position where M fits.
// Candidates are the positions that hold M's first and last bytes; only
// they are compared in full.
template <FixedText M>
[[gnu::target("avx2")]] static std::size_t findTextAvx2(const char* d, std::size_t& i, std::size_t last) {
  constexpr std::size_t kEnd = M.size() - 1;
  const __m256i first = _mm256_set1_epi8(M.bytes[0]);
  const __m256i lastByte = _mm256_set1_epi8(M.bytes[kEnd]);
  for (; i + 31 <= last; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + kEnd));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, lastByte))));
    while (mask != 0) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(d + k + 1, M.bytes + 1, M.size() - 2) == 0) return k;
      mask &= mask - 1;
    }
  }
  return std::string_view::npos;
}
#endif

}  // namespace byte_search_detail

// The offset of the first byte of p[0, n) that is one of Cs, or n, testing
// W's number of bytes at a time (AVX2 is not offered: the items it ends are
// short). The item reader spends most of its time here.
template <SearchWidth W, unsigned char... Cs>
[[gnu::always_inline]] inline std::size_t findFirstOfAs(const unsigned char* p, std::size_t n) {
  static_assert(W != SearchWidth::avx2, "the first-of search tests at most 16 bytes at a time");
  using namespace byte_search_detail;
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (W == SearchWidth::sse2) {
    for (; i + 32 <= n; i += 32) {
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hitsSse2<Cs...>(load16(p + i)))) |
                        (static_cast<unsigned>(_mm_movemask_epi8(hitsSse2<Cs...>(load16(p + i + 16)))) << 16);
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    for (; i + 16 <= n; i += 16) {
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hitsSse2<Cs...>(load16(p + i))));
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#endif
  for (; i < n; ++i) {
    if (isOneOf<Cs...>(p[i])) return i;
  }
  return n;
}

template <unsigned char... Cs>
[[gnu::always_inline]] inline std::size_t findFirstOf(const unsigned char* p, std::size_t n) {
  return findFirstOfAs<kBuiltWidth, Cs...>(p, n);
}

// Bit i set where d[i], i < 64, is one of Cs. All 64 bytes must be readable.
template <SearchWidth W, unsigned char... Cs>
[[gnu::always_inline]] inline std::uint64_t maskOf64As(const unsigned char* d) {
  using namespace byte_search_detail;
  std::uint64_t mask = 0;
#if defined(__x86_64__)
  if constexpr (W == SearchWidth::avx2) return maskOf64Avx2<Cs...>(d);
#endif
#if defined(__SSE2__)
  if constexpr (W == SearchWidth::sse2) {
    for (std::size_t i = 0; i < 64; i += 16) {
      mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hitsSse2<Cs...>(load16(d + i))))) << i;
    }
    return mask;
  }
#endif
  for (std::size_t i = 0; i < 64; ++i) {
    if (isOneOf<Cs...>(d[i])) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

template <unsigned char... Cs>
[[gnu::always_inline]] inline std::uint64_t maskOf64(const unsigned char* d) {
#if defined(__x86_64__)
  if (kSearchWidth == SearchWidth::avx2) return maskOf64As<SearchWidth::avx2, Cs...>(d);
#endif
  return maskOf64As<kBuiltWidth, Cs...>(d);
}

namespace byte_search_detail {

// findTextAs's search, with the choice of AVX2 made as it runs: the one
// body serves the fixed widths and kSearchWidth alike. The wide versions
// test their number of positions at a time where a whole block of them
// fits, and the rest one by one; AVX2 takes only stretches of 64 positions
// or more, where the wide search pays.
template <bool kVectors, FixedText M>
[[gnu::always_inline]] inline std::size_t findText(std::string_view text, std::size_t from, bool avx2) {
  static_assert(M.size() >= 2, "the search looks for a text's first and last bytes");
  const std::size_t n = text.size();
  if (n < M.size() || from > n - M.size()) return std::string_view::npos;
  const std::size_t last = n - M.size();  // the last position where M fits
  const char* d = text.data();
  std::size_t i = from;
#if defined(__x86_64__)
  if (avx2 && last - i >= 64) {
    const std::size_t found = findTextAvx2<M>(d, i, last);
    if (found != std::string_view::npos) return found;
  }
#else
  (void)avx2;
#endif
#if defined(__SSE2__)
  if constexpr (kVectors) {
    constexpr std::size_t kEnd = M.size() - 1;
    const __m128i first = _mm_set1_epi8(M.bytes[0]);
    const __m128i lastByte = _mm_set1_epi8(M.bytes[kEnd]);
    while (i + 15 <= last) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + kEnd));
      unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
      while (mask != 0) {
        const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
        if (std::memcmp(d + k + 1, M.bytes + 1, M.size() - 2) == 0) return k;
        mask &= mask - 1;
      }
      i += 16;
    }
  }
#endif
  for (; i <= last; ++i) {
    if (d[i] == M.bytes[0] && std::memcmp(d + i, M.bytes, M.size()) == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace byte_search_detail

// The first position at or after from where M stands in text, or npos.
template <SearchWidth W, FixedText M>
std::size_t findTextAs(std::string_view text, std::size_t from) {
  return byte_search_detail::findText<W != SearchWidth::scalar, M>(text, from, W == SearchWidth::avx2);
}

template <FixedText M>
[[gnu::always_inline]] inline std::size_t findText(std::string_view text, std::size_t from) {
  return byte_search_detail::findText<kBuiltWidth != SearchWidth::scalar, M>(text, from,
                                                                             kSearchWidth == SearchWidth::avx2);
}

}  // namespace calloscn
