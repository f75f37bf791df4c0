#include "system/archive_library.h"

#include <dlfcn.h>

#include <mutex>

#include "system/library_loader.h"

namespace calloscn {

namespace {

std::once_flag gLoaded;
ArchiveLibrary gLibrary;
bool gUsable = false;
std::string gFault;

// Loaded only when a log needs it: a run on plain logs does not load it and
// the ten libraries it brings (a run started twice as slowly with them). By
// the absolute path found when the program was built, so that no directory
// of the run's environment can hand the program another one.
void load() {
  void* library = openLibrary(CALLOSCN_ARCHIVE_LIBRARY);
  if (library == nullptr) {
    const char* reason = dlerror();
    gFault = reason ? reason : "cannot be loaded";
    return;
  }
  bool complete = true;
#define CALLOSCN_ARCHIVE_LOOKUP(name)                                                  \
  gLibrary.name = reinterpret_cast<decltype(gLibrary.name)>(dlsym(library, #name));  \
  if (gLibrary.name == nullptr && complete) {                                          \
    complete = false;                                                                  \
    gFault = std::string("it has no ") + #name;                                        \
  }
  CALLOSCN_ARCHIVE_FUNCTIONS(CALLOSCN_ARCHIVE_LOOKUP)
#undef CALLOSCN_ARCHIVE_LOOKUP
  gUsable = complete;
}

}  // namespace

const ArchiveLibrary* archiveLibrary() {
  std::call_once(gLoaded, load);
  return gUsable ? &gLibrary : nullptr;
}

std::string archiveLibraryFault() {
  std::call_once(gLoaded, load);
  return gFault;
}

const char* archiveLibraryPath() { return CALLOSCN_ARCHIVE_LIBRARY; }

}  // namespace calloscn
