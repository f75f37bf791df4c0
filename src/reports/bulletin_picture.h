#pragma once
// Pictures of the bulletins for a board's web page: each bulletin as a PNG
// of what a caller's 80-column ANSI terminal shows, 640 pixels wide and 16
// pixels high for each text row.

#include <optional>
#include <string>
#include <string_view>

#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"
#include "system/run_error.h"

namespace calloscn {

// The sites of the run errors of drawing a picture and of loading the
// library that draws it.
namespace picture_site {
inline constexpr Site render{0x0005'0010};
inline constexpr Site load{0x0005'0018};
}  // namespace picture_site

// The picture library's file (libansilove.so.1), by the absolute path that
// the program was built with.
std::string_view pictureLibraryPath();

// Opens the picture library at `path`, which must be absolute (a bare name
// would be looked up at run time), and has the pictures drawn with it.
// Nothing when it is loaded; else the loader's reason, such as "cannot open
// shared object file: No such file or directory" or "undefined symbol:
// ansilove_init", and the library loaded before, if any, stays in use.
std::optional<std::string> loadPictureLibrary(std::string_view path = pictureLibraryPath());

// The PNG bytes of the picture of a bulletin, which must be the bytes the
// program writes for a bulletin with these codes. RunError at
// picture_site::render: 7 for want of memory, 5 when there is nothing to
// draw, 75 when no picture library was loaded and the program's own cannot
// be (loadPictureLibrary).
std::string bulletinPicture(std::string_view bulletin, const CodeStrings& codes);

// Where the picture of the bulletin at bulletinPath goes: in `dir` (the
// current directory when empty), under the bulletin file's name with ".png"
// for its extension. RunError 64 at Site::writerOpen for a path that ends
// without a name.
std::string bulletinPicturePath(std::string_view dir, std::string_view bulletinPath);

// Replaces the picture of the bulletin at bulletinPath, in dir, with
// bulletinPicture(bulletin, codes), through the report writer: the old
// picture stays whole until the new one is complete on disk. The directory
// must exist. Failures of the file system are the text writer's RunErrors.
void writeBulletinPicture(std::string_view dir, std::string_view bulletinPath,
                          std::string_view bulletin, const CodeStrings& codes);

// The pictures of both bulletins in dir, the plain one first; bulletins
// whose files have one name get one picture, the colour one.
void writeBulletinPictures(std::string_view dir, const ReportSettings& settings,
                           const BulletinFigures& figures, const Tallies& tallies);

}  // namespace calloscn
