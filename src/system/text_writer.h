#pragma once
// Report files. A report is never left half-written: the bytes go to a
// temporary file beside the target, which close() flushes to disk and
// renames over the target. If anything fails, the writer is destroyed
// without close(), or the run is cut short by SIGINT, SIGTERM, SIGHUP or
// SIGQUIT, the previous file stays as it was and the temporary file is
// removed.
//
// The temporary file is ".calloscn-PID-RANDOM.tmp", created for the owner
// alone; it takes the old report's permission bits (or, for a new report,
// those of any new file under the umask the program started with) just
// before it replaces the target. One that a run killed outright left
// behind is removed by the next run that writes a report in its directory,
// when it is the running user's and its process is gone.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_identity.h"

namespace calloscn {

class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // RunError 52, 55, 64, 67, 70, 75, 76 as the file system answers; 75
  // also for a link that another user may have planted: one in a sticky
  // directory that anyone may write to (such as /tmp), owned neither by the
  // directory's owner nor by the running user, is not followed, as the
  // kernel does not follow it either; 67 also while 16 writers of the
  // process are open at once (the run writes one report at a time).
  void open(std::string_view path);
  // Appends the bytes as they are; a report ends its own lines.
  void write(std::string_view text);
  // Writes out, flushes to disk, replaces the target. RunError 61 (disk
  // full), 75 (write failure). Closing a writer that is not open does nothing.
  void close();

  // The existing file that a report at `path` would replace, found as
  // open() finds it (the path mapped, links followed). Nothing for a new
  // report and nothing where open() would fail; open() raises that error
  // in its own place.
  static std::optional<FileIdentity> replacedFile(std::string_view path);

  // Drops the temporary files of every writer still open, leaving the
  // previous reports as they were and the writers closed. Runs by itself
  // when the process ends through exit(); the run's own end calls close()
  // on a report it means to keep.
  static void discardUnfinishedReports() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace calloscn
