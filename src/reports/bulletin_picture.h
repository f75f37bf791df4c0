#pragma once
// Pictures of the bulletins for a board's web page: each bulletin as a PNG
// showing what a caller's 80-column ANSI terminal shows, in the standard
// 8 x 16 PC font (code page 437) and the 16 colours of the PC's text mode,
// 640 pixels wide and 16 pixels high for each text row.
//
// The picture is drawn from the bulletin's own bytes, so it can never show
// anything the bulletin does not. The lead-in and closing codes are taken
// out first: they are control codes for the board's software, which a
// caller never sees as characters. Everything else is kept byte for byte,
// the CR LF of the lead-in line too, so the first row of a picture is the
// lead-in line's, empty, and the top border of the graph is the second. A
// character written in the 80th column moves the cursor to the next row at
// once, as on a PC's ANSI screen: the peak row, exactly 80 columns wide,
// wraps onto its own row and bar row 11 follows on the next.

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
// program writes for a bulletin with these codes: the lead-in codes at its
// start and the closing codes before its last CR LF are not drawn.
// RunError 7 at picture_site::render when the picture cannot be drawn for
// want of memory, 5 when there is nothing to draw (no bytes at all).
std::string bulletinPicture(std::string_view bulletin, const CodeStrings& codes);

// Where the picture of the bulletin at bulletinPath goes: in `dir` (the
// current directory when empty), under the bulletin file's name without
// its extension and with ".png" instead. The name is the last component of
// the path as configured ("\" and "/" both separate, a drive prefix such
// as "C:" is not part of it); its extension begins at its last dot, unless
// that dot is its first character (".BBS" gives ".BBS.png"), and a name
// without a dot keeps all of it ("STATPLN" gives "STATPLN.png"). RunError
// 64 at Site::writerOpen for a path that ends without a name.
std::string bulletinPicturePath(std::string_view dir, std::string_view bulletinPath);

// Replaces the picture of the bulletin at bulletinPath, in dir, with
// bulletinPicture(bulletin, codes), through the report writer: the old
// picture stays whole until the new one is complete on disk. The directory
// must exist. Failures of the file system are the text writer's RunErrors.
void writeBulletinPicture(std::string_view dir, std::string_view bulletinPath,
                          std::string_view bulletin, const CodeStrings& codes);

// The pictures of both bulletins in dir, the plain one first. Bulletins
// whose files have one name (the same file, or files of one name in two
// directories) get one picture, the colour one, as the colour bulletin is
// written second and is what a shared bulletin file holds at the end.
void writeBulletinPictures(std::string_view dir, const ReportSettings& settings,
                           const BulletinFigures& figures, const Tallies& tallies);

}  // namespace calloscn
