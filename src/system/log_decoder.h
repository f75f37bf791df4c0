#pragma once
// A caller log that may come compressed (gzip, bzip2, xz, zstd) or as the
// members of an archive (ZIP, LHA), recognised by its first bytes, decoded
// with libarchive on a thread of the decoder's own, ahead of its reader.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "system/run_error.h"

namespace calloscn {

// The sites of the decoder's run errors.
namespace decoder_site {
inline constexpr Site open{0x0007'0010};    // recognising the file, opening it
inline constexpr Site member{0x0007'0018};  // moving to the next log/member
inline constexpr Site read{0x0007'0020};    // decoding bytes
}  // namespace decoder_site

enum class LogKind { plain, compressed, archive };

// A log that cannot be decoded: run error 75 (kPathFileAccessError).
struct LogDecodeError : RunError {
  LogDecodeError(Site site, std::string member, std::string reason);
  std::string member;  // the archive member it stood in, empty outside an archive
  std::string reason;  // in words: libarchive's own where it gives some, else the program's
};

class LogDecoder {
 public:
  // Recognises the file open on fd by its first bytes; fd stays the
  // caller's and is never closed. A seekable fd (a regular file) is read
  // with pread from offset 0, leaving its own offset alone; any other (a
  // pipe) with read() from where it stands. Throws LogDecodeError for an
  // ARJ archive or a file that cannot be recognised, RunError 75 with the
  // errno for a failing read.
  LogDecoder(int fd, bool seekable);
  ~LogDecoder();  // stops and joins the decoding thread, frees libarchive
  LogDecoder(const LogDecoder&) = delete;
  LogDecoder& operator=(const LogDecoder&) = delete;

  LogKind kind() const;

  // Moves to the next log the file holds: the one decoded stream of a
  // compressed file (or the plain bytes of a pipe), or the next file member
  // of an archive in archive order, directories skipped. False when there
  // are no more. For kind() == plain on a seekable file the caller may read
  // the file itself instead.
  bool nextLog();

  // The current member's name as stored; empty outside an archive.
  const std::string& memberName() const;

  // The current member is itself an archive (ZIP, LHA, ARJ): it is not
  // opened and next() gives nothing for it. A member that is only
  // compressed (a .gz inside a ZIP) is decoded.
  bool memberIsArchive() const;

  // The next decoded bytes of the current log; empty at its end. A block
  // stays valid until next() has been called twice more. An error is thrown
  // at its place in the stream, after every block before it was given:
  // LogDecodeError for damaged, truncated, encrypted data or a method that
  // libarchive cannot read.
  std::span<const unsigned char> next();

  // The bytes of the file taken so far (compressed): the end of the
  // furthest read, for the check that the file did not shrink.
  std::uint64_t fileBytesRead() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace calloscn
