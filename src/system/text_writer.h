#pragma once
// Report files, never left half-written: close() replaces the target whole;
// if anything fails before, the writer is destroyed without close(), or a
// signal cuts the run short, the previous file stays as it was.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_identity.h"
#include "system/report_access.h"
#include "system/report_path.h"

namespace calloscn {

class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // RunError 52, 55, 64, 67, 70, 75, 76 as the file system answers; 75
  // also for a link that another user may have planted and, for a run as
  // root, for a path that more than one other user controls; 67 also while
  // 16 writers of the process are open at once.
  void open(std::string_view path);
  // Appends the bytes as they are; a report ends its own lines.
  void write(std::string_view text);
  // Writes out, flushes to disk, replaces the target. RunError 61 (disk
  // full), 75 (write failure). Closing a writer that is not open does nothing.
  void close();

  // Raises what open() raises for a path that can never hold a report (its
  // mapping, its links, who controls it, a target that is no regular file,
  // a missing directory), without asking whether it may be written.
  static void checkPath(std::string_view path);

  // The existing file that a report at `path` would replace, found as
  // open() finds it (the path mapped, links followed). Nothing for a new
  // report and nothing where open() would fail; open() raises that error
  // in its own place.
  static std::optional<FileIdentity> replacedFile(std::string_view path);

  // As whom open() writes a report at `path`, and the link it refuses as
  // planted there, found as open() finds them; nothing where open() fails
  // before that, or meets no such link.
  static std::optional<ReportAccess> accessFor(std::string_view path);
  static std::optional<PlantedLink> plantedLinkFor(std::string_view path);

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
