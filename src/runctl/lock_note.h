#pragma once
// The line on standard error for a run that did not have the board's lock:
// the lock file, why, and that nothing was written.

#include <string>

#include "system/run_lock.h"

namespace calloscn {

// "calloscn: CALLOSCN.LCK: held by process 4711 for 300 s; nothing was
// written", '\n' at the end.
std::string lockNote(const LockRefusal& refusal);

}  // namespace calloscn
