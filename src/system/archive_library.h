#pragma once
// libarchive, which decodes the compressed and archived caller logs, opened
// only when a log needs it, by the absolute path found when the program was
// built.

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace calloscn {

#define CALLOSCN_ARCHIVE_FUNCTIONS(X)                                                                    \
  X(archive_entry_filetype) X(archive_entry_pathname) X(archive_entry_pathname_utf8)                     \
  X(archive_error_string) X(archive_filter_code) X(archive_format) X(archive_read_data_block)            \
  X(archive_read_free) X(archive_read_new) X(archive_read_next_header) X(archive_read_open1)            \
  X(archive_read_set_callback_data) X(archive_read_set_read_callback) X(archive_read_set_seek_callback) \
  X(archive_read_support_format_lha) X(archive_read_support_format_raw)                                  \
  X(archive_read_support_format_zip_seekable) X(archive_read_support_format_zip_streamable)            \
  X(archive_set_error) X(archive_read_support_filter_gzip) X(archive_read_support_filter_bzip2)        \
  X(archive_read_support_filter_xz) X(archive_read_support_filter_zstd)

// The functions of libarchive that the program calls, by their names.
struct ArchiveLibrary {
#define CALLOSCN_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  CALLOSCN_ARCHIVE_FUNCTIONS(CALLOSCN_ARCHIVE_MEMBER)
#undef CALLOSCN_ARCHIVE_MEMBER
};

// The library, loaded at the first call (once, whatever the threads);
// nothing when it cannot be, and then archiveLibraryFault() says why, in
// the loader's words.
const ArchiveLibrary* archiveLibrary();
std::string archiveLibraryFault();

// The absolute path it is opened by.
const char* archiveLibraryPath();

}  // namespace calloscn
