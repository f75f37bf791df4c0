/*
 * Asks the scheduler first, then the standard library, and settles for 1.
 */
#include "system/usable_cores.h"

#include <sched.h>

#include <thread>

namespace calloscn {

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread; fails where the kernel's mask outgrows cpu_set_t.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? static_cast<int>(known) : 1;
}

}  // namespace calloscn
