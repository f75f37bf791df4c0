#pragma once
// The two bulletins: the hourly bar graph, the summary line, the weekday row
// and the speed rows in code-page-437 box and block characters. Both are one
// layout, told apart only by their palette: the plain bulletin, for callers
// whose terminals show no colour, has no colour strings and shaded blocks;
// the colour bulletin puts ANSI colour sequences in front of its elements and
// draws solid blocks. Taking out every colour string and the colour reset,
// and turning each solid block back into a shaded one, gives the plain
// bulletin byte for byte.

#include <string>

#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/bulletin_palette.h"
#include "reports/report_settings.h"

namespace calloscn {

// The exact bytes of a bulletin in the given palette. The hour counts are
// read from the tallies for the graph cells; every other number comes from
// the figures.
std::string bulletinText(const ReportSettings& settings, const BulletinPalette& palette,
                         const BulletinFigures& figures, const Tallies& tallies);

// The bulletin in the plain palette.
std::string plainBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                              const Tallies& tallies);

// The bulletin in the colour palette of settings.codes, from the same
// figures as the plain one.
std::string colourBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                               const Tallies& tallies);

// Replace the file at settings.plainBulletinPath with plainBulletinText, and
// the file at settings.colourBulletinPath with colourBulletinText. Failures
// of the file system are the text writer's RunErrors.
void writePlainBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                        const Tallies& tallies);
void writeColourBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                         const Tallies& tallies);

}  // namespace calloscn
