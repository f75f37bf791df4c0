// readNumber and the number forms on any text: a result or a RunError,
// never a crash; the fast path and the full rule agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/number_forms.h"
#include "system/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int fastError = 0, fullError = 0;
  double fast = 0, full = 0;
  try {
    fast = calloscn::readNumber(text);
  } catch (const calloscn::RunError& e) {
    fastError = e.number;
  }
  try {
    full = calloscn::readNumberFullRule(text);
  } catch (const calloscn::RunError& e) {
    fullError = e.number;
  }
  if (fastError != fullError || (fastError == 0 && fast != full)) std::abort();
  if (fastError == 0) {
    try {
      (void)calloscn::printForm(calloscn::toSingle(fast));
      (void)calloscn::roundToInteger(fast);
    } catch (const calloscn::RunError&) {
    }
  }
  return 0;
}
