#pragma once
// The colour bulletin: the plain bulletin's screen with ANSI colour
// sequences in front of its elements and solid blocks in the graph. Taking
// out every colour string and the colour reset, and turning each solid block
// back into a shaded one, gives the plain bulletin byte for byte.

#include <string>

#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"

namespace calloscn {

// The exact bytes of the colour bulletin, from the same figures as the
// plain one.
std::string colourBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                               const Tallies& tallies);

// Replaces the file at settings.colourBulletinPath with colourBulletinText.
// Failures of the file system are the text writer's RunErrors.
void writeColourBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                         const Tallies& tallies);

}  // namespace calloscn
