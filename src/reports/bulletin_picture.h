#pragma once
// Pictures of the bulletins for a board's web page: each bulletin as a PNG
// of what a caller's 80-column ANSI terminal shows, 640 pixels wide and 16
// pixels high for each text row.

#include <string>
#include <string_view>

#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"
#include "system/run_error.h"

namespace calloscn {

// The site of the run errors of drawing a picture.
namespace picture_site {
inline constexpr Site render{0x0005'0010};
}  // namespace picture_site

// The PNG bytes of the picture of a bulletin, which must be the bytes the
// program writes for a bulletin with these codes. RunError at
// picture_site::render: 7 for want of memory, 5 when there is nothing to
// draw, 75 when the picture library is not installed.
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
