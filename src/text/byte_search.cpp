#include "text/byte_search.h"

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
