#pragma once
// How many processors the process may run on: those of its affinity mask
// (taskset, a container's cpuset), at least 1.

namespace calloscn {

int usableCores();

}  // namespace calloscn
