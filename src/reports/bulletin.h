#pragma once
// The two bulletins, plain and colour: one layout in code-page-437 box and
// block characters, told apart only by their palette, so that the colour
// bulletin without its colours and with shaded blocks is the plain one.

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
