#include "reports/bulletin_picture.h"

#include <ansilove.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdint>
#include <optional>

#include "reports/bulletin.h"
#include "reports/report_file.h"
#include "system/library_loader.h"
#include "system/paths.h"
#include "system/run_error.h"

// A picture shows the bulletin in the standard 8 x 16 PC font (code page
// 437) and the 16 colours of the PC's text mode. It is drawn from the
// bulletin's own bytes, so it can never show anything the bulletin does
// not.

namespace calloscn {

namespace {

// The bulletin as a caller's terminal shows it: without the lead-in codes
// at its start and the closing codes in front of its last line end, which
// are control codes for the board's software that a caller never sees as
// characters. Everything else is kept byte for byte, the CR LF of the
// lead-in line too, so the first row of a picture is the lead-in line's,
// empty, and the top border of the graph is the second.
std::string drawnBytes(std::string_view bulletin, const CodeStrings& codes) {
  if (!codes.leadInCodes.empty() && bulletin.starts_with(codes.leadInCodes)) {
    bulletin.remove_prefix(codes.leadInCodes.size());
  }
  std::string text(bulletin);
  if (!codes.closingCodes.empty()) {
    const std::string ending = codes.closingCodes + "\r\n";
    if (text.ends_with(ending)) text.erase(text.size() - ending.size(), codes.closingCodes.size());
  }
  return text;
}

// The calls of libansilove that the pictures use. The library draws with
// libgd, which brings some fifty libraries of image formats, fonts and X11
// with it: linked to the program, every run would load them all and take
// three times the memory of a whole scan. It is opened only for a run that
// draws pictures, once, before anything is read.
struct AnsiloveCalls {
  int (*init)(ansilove_ctx*, ansilove_options*);
  int (*ansi)(ansilove_ctx*, ansilove_options*);
  int (*clean)(ansilove_ctx*);
};

std::optional<AnsiloveCalls> gCalls;

// What the loader said of its last failure, without the file's path, which
// it puts in front ("PATH: invalid ELF header"): the line that explains the
// failure names the library itself.
std::string loaderReason(const std::string& path, std::string_view unsaid) {
  const char* said = dlerror();
  std::string_view reason = said != nullptr ? said : unsaid;
  if (reason.starts_with(path) && reason.substr(path.size()).starts_with(": ")) reason.remove_prefix(path.size() + 2);
  return std::string(reason);
}

// The library's calls; the program's own library is loaded for a caller
// that draws without loading one first. RunError 75 when it cannot be.
const AnsiloveCalls& ansiloveCalls() {
  if (!gCalls && loadPictureLibrary()) throw RunError(kPathFileAccessError, picture_site::render);
  return *gCalls;
}

// One use of libansilove. Its context is told the bytes to draw rather than
// handed a file it loads itself, so at the end the context must forget them
// before ansilove_clean, which would unmap a loaded file; ansilove_clean
// then frees the PNG the library made.
class AnsiloveRun {
 public:
  AnsiloveRun() : calls_(ansiloveCalls()) { calls_.init(&ctx_, &options_); }
  ~AnsiloveRun() {
    ctx_.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
    ctx_.length = 0;
    calls_.clean(&ctx_);
  }
  AnsiloveRun(const AnsiloveRun&) = delete;
  AnsiloveRun& operator=(const AnsiloveRun&) = delete;

  // The PNG of the ANSI text, drawn as a PC shows it in 80 columns: the
  // 8 x 16 font of code page 437 in cells 8 pixels wide (a VGA's ninth
  // column would make the picture 720 wide), bold as the bright colours,
  // blinking not turned into bright backgrounds. A character written in the
  // 80th column moves the cursor to the next row at once, as on a PC's ANSI
  // screen: the peak row, exactly 80 columns wide, wraps onto its own row
  // and bar row 11 follows on the next.
  std::string render(std::string& text) {
    options_.columns = 80;
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = 8;
    options_.icecolors = false;
    options_.mode = 0;
    ctx_.buffer = reinterpret_cast<std::uint8_t*>(text.data());
    ctx_.length = text.size();
    if (calls_.ansi(&ctx_, &options_) != 0) {
      const bool memory = ctx_.error == ANSILOVE_MEMORY_ERROR || ctx_.error == ANSILOVE_GD_ERROR;
      throw RunError(memory ? kOutOfMemory : kIllegalFunctionCall, picture_site::render);
    }
    // libgd gives no PNG only when it runs out of memory making it.
    if (ctx_.png.buffer == nullptr || ctx_.png.length <= 0) throw RunError(kOutOfMemory, picture_site::render);
    return std::string(reinterpret_cast<const char*>(ctx_.png.buffer), static_cast<std::size_t>(ctx_.png.length));
  }

 private:
  const AnsiloveCalls& calls_;
  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

}  // namespace

std::string_view pictureLibraryPath() { return CALLOSCN_PICTURE_LIBRARY; }

std::optional<std::string> loadPictureLibrary(std::string_view path) {
  const std::string file(path);
  if (!file.starts_with('/')) return "not an absolute path";
  void* library = openLibrary(file.c_str());
  if (library == nullptr) return loaderReason(file, "cannot open shared object file");
  // A call that the library lacks is found now, not when the first
  // picture is drawn after the reports were replaced.
  auto call = [&file, library](const char* name, std::optional<std::string>& fault) -> void* {
    if (fault) return nullptr;
    dlerror();
    void* found = dlsym(library, name);
    if (found == nullptr) fault = loaderReason(file, "undefined symbol: " + std::string(name));
    return found;
  };
  std::optional<std::string> fault;
  const AnsiloveCalls found{reinterpret_cast<decltype(AnsiloveCalls::init)>(call("ansilove_init", fault)),
                            reinterpret_cast<decltype(AnsiloveCalls::ansi)>(call("ansilove_ansi", fault)),
                            reinterpret_cast<decltype(AnsiloveCalls::clean)>(call("ansilove_clean", fault))};
  if (fault) {
    dlclose(library);
    return fault;
  }
  gCalls = found;
  return std::nullopt;
}

std::string bulletinPicture(std::string_view bulletin, const CodeStrings& codes) {
  std::string text = drawnBytes(bulletin, codes);
  // libansilove refuses an empty text too; saying so here keeps the error
  // the same whatever the library's version does.
  if (text.empty()) throw RunError(kIllegalFunctionCall, picture_site::render);
  AnsiloveRun run;
  return run.render(text);
}

// The name is the last component of the path as configured ("\" and "/"
// both separate, a drive prefix such as "C:" is not part of it); its
// extension begins at its last dot, unless that dot is its first character
// (".BBS" gives ".BBS.png"), and a name without a dot keeps all of it
// ("STATPLN" gives "STATPLN.png").
std::string bulletinPicturePath(std::string_view dir, std::string_view bulletinPath) {
  std::string_view name = bulletinPath;
  name = withoutDrive(name);
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  if (name.empty()) throw RunError(kBadFileName, Site::writerOpen);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);

  std::string path(dir);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  path += ".png";
  return path;
}

void writeBulletinPicture(std::string_view dir, std::string_view bulletinPath,
                          std::string_view bulletin, const CodeStrings& codes) {
  const std::string path = bulletinPicturePath(dir, bulletinPath);
  writeReportFile(path, bulletinPicture(bulletin, codes));
}

// Bulletins whose files have one name (the same file, or files of one name
// in two directories) share one picture path, and the colour picture,
// written second, replaces the plain one there: the colour bulletin is
// written second too and is what a shared bulletin file holds at the end.
void writeBulletinPictures(std::string_view dir, const ReportSettings& settings,
                           const BulletinFigures& figures, const Tallies& tallies) {
  writeBulletinPicture(dir, settings.plainBulletinPath, plainBulletinText(settings, figures, tallies),
                       settings.codes);
  writeBulletinPicture(dir, settings.colourBulletinPath, colourBulletinText(settings, figures, tallies),
                       settings.codes);
}

}  // namespace calloscn
