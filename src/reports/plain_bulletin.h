#pragma once
// The plain bulletin: the hourly bar graph, the summary line, the weekday
// row and the speed rows in code-page-437 box and block characters, for
// callers whose terminals show no colour.

#include <string>

#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"

namespace calloscn {

// The exact bytes of the plain bulletin. The hour counts are read from the
// tallies for the graph cells; every other number comes from the figures.
std::string plainBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                              const Tallies& tallies);

// Replaces the file at settings.plainBulletinPath with plainBulletinText.
// Failures of the file system are the text writer's RunErrors.
void writePlainBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                        const Tallies& tallies);

}  // namespace calloscn
