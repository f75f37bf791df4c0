#include "text/byte_search.h"

// Each search is written once and comes as a plain version, which says what
// the search does and which the tests hold the others to, and as versions
// that test 16 (SSE2) or 32 (AVX2) bytes at a time. Which of them a run
// uses is decided in one place, kSearchWidth, below.
//
// A gigabyte log is scanned in well under a second, so the searches are
// templates on the bytes searched for: the bytes become constants of the
// compiled search, and the short searches inline into their callers.

namespace calloscn {

const SearchWidth kSearchWidth = [] {
#if defined(__x86_64__)
  // The processor's answer also covers the system: AVX2 counts only where
  // the system saves the wide registers.
  if (__builtin_cpu_supports("avx2")) return SearchWidth::avx2;
#endif
  return kBuiltWidth;
}();

}  // namespace calloscn
