#pragma once
// A shared library opened by its absolute path, with every library it
// needs, none of them found in the directory the run has changed to.

namespace calloscn {

// dlopen(path, RTLD_NOW | RTLD_LOCAL) from the library's directory; the
// working directory is the caller's again afterwards. Call it while no
// other thread of the process looks a file up by a relative path.
void* openLibrary(const char* path);

}  // namespace calloscn
