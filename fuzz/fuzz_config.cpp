// Any CALLOSCN.CFG: Settings or a RunError, and code strings or a stop.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "runctl/config.h"
#include "runctl/stop_screens.h"
#include "textio/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  calloscn::fuzzing::writeFile("CALLOSCN.CFG", data, size);
  try {
    calloscn::Settings settings = calloscn::loadSettings();
    calloscn::deriveCodeStrings(settings);
  } catch (const calloscn::RunError&) {
  } catch (const calloscn::StopRun&) {
  }
  return 0;
}
