#include "console/command_processor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "system/paths.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

constexpr char kEndOfFile = 0x1A;  // CTRL-Z ends a text file's contents

bool sameWord(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// The processor's own messages. The name is shown glyph by glyph, so that a
// configured path holding control bytes cannot steer the console.
void message(Console& con, std::string_view text, std::string_view name = {}) {
  showGlyphs(con, text);
  showGlyphs(con, name);
  TeletypeState tty;
  teletype(con, tty, "\r\n");
}

// Shows the next bytes of a file on the console; false once a CTRL-Z has
// ended the file.
bool showChunk(Console& con, TeletypeState& tty, std::string_view chunk) {
  const std::size_t stop = chunk.find(kEndOfFile);
  teletype(con, tty, chunk.substr(0, stop));
  return stop == std::string_view::npos;
}

// Copies one file's bytes to the console as a console with an ANSI driver
// shows them. Only regular files are read: a device or pipe configured as
// a bulletin could block the run or never end.
void typeFile(Console& con, std::string_view configured) {
  std::string path;
  try {
    path = hostPath(configured);
  } catch (const RunError& e) {
    message(con, e.number == kPathNotFound ? "Path not found - " : "Invalid file name - ", configured);
    return;
  }
  const SysCalls& sys = sysCalls();
  int fd = sys.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) {
    message(con, errno == EACCES ? "Access denied - " : "File not found - ", configured);
    return;
  }
  struct stat st{};
  if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    sys.close(fd);
    message(con, "Access denied - ", configured);
    return;
  }
  TeletypeState tty;
  char buffer[4096];
  for (;;) {
    ssize_t n = sys.read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!showChunk(con, tty, std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
  sys.close(fd);
}

}  // namespace

// "CLS" clears all 25 rows and homes the cursor; "TYPE " followed by a path
// copies that file's bytes to the console (CTRL-Z ends the file). A command
// that leaves the cursor on row 25 is followed by a line end.
void runShellCommand(Console& con, std::string_view command) {
  std::size_t blank = command.find(' ');
  std::string_view verb = command.substr(0, blank);
  if (sameWord(verb, "CLS")) {
    clearScreen(con);
  } else if (sameWord(verb, "TYPE")) {
    std::string_view path = blank == std::string_view::npos ? std::string_view{} : command.substr(blank + 1);
    if (path.empty()) {
      message(con, "Required parameter missing");
    } else {
      typeFile(con, path);
    }
  } else {
    message(con, "Bad command or file name");
  }
  if (con.row == kRows) endLine(con);
  ++con.version;
}

void typeBytes(Console& con, std::string_view bytes) {
  TeletypeState tty;
  showChunk(con, tty, bytes);
  if (con.row == kRows) endLine(con);
  ++con.version;
}

}  // namespace calloscn
