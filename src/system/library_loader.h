#pragma once
// A shared library opened by its absolute path, with every library it
// needs: those are found by name, and a relative or empty element of
// LD_LIBRARY_PATH would find them in the directory the run has changed to
// (the board's, which its other users may write), so the run stands in the
// library's own directory while the loader looks.

namespace calloscn {

// dlopen(path, RTLD_NOW | RTLD_LOCAL) from the library's directory; the
// working directory is the caller's again afterwards. Call it while no
// other thread of the process looks a file up by a relative path.
void* openLibrary(const char* path);

}  // namespace calloscn
