#include "reports/bulletin.h"

#include "reports/bulletin_texts.h"
#include "reports/report_file.h"
#include "text/number_forms.h"

// A bulletin holds the hourly bar graph, the summary line, the weekday row
// and the speed rows. The plain bulletin, for callers whose terminals show
// no colour, has no colour strings and shaded blocks; the colour bulletin
// puts ANSI colour sequences in front of its elements and draws solid
// blocks. Taking out every colour string and the colour reset, and turning
// each solid block back into a shaded one, gives the plain bulletin byte
// for byte.

namespace calloscn {

namespace bt = bulletin_texts;

namespace {

// The 24 hour cells of one graph row, hour 0 first, three characters each.
// Each block starts the block colour; the blanks after it and the empty
// cells that follow stay in that colour until the frame colour of the right
// bar.
template <typename ShowsBlock>
std::string hourCells(const BulletinPalette& palette, const Tallies& tallies, ShowsBlock showsBlock) {
  std::string cells;
  for (std::int64_t calls : tallies.callsByHour) {
    if (showsBlock(calls)) {
      cells += palette.colour(ColourRole::block);
      cells += palette.block;
      cells += "  ";
    } else {
      cells += "   ";
    }
  }
  return cells;
}

// Four speed slots from firstSlot on. The row's indent follows the first
// speed colour, so that it is drawn in the speed colour too.
void appendSpeedRow(std::string& text, const BulletinPalette& palette, const BulletinFigures& figures,
                    std::size_t firstSlot) {
  for (std::size_t slot = firstSlot; slot < firstSlot + 4; ++slot) {
    if (slot != firstSlot) text += "  ";
    text += palette.colour(ColourRole::speed);
    if (slot == firstSlot) text += bt::kIndent;
    text += figures.speedLabels[slot];
    text += bt::kBaud;
    text += palette.colour(ColourRole::figure);
    text += figures.speedCountTexts[slot];
  }
}

}  // namespace

std::string bulletinText(const ReportSettings& settings, const BulletinPalette& palette,
                         const BulletinFigures& figures, const Tallies& tallies) {
  // Both borders begin right of the label column, where the graph's frame stands.
  const std::string labelBlanks(kAxisLabelWidth, ' ');
  const std::string& frame = palette.colour(ColourRole::frame);
  const std::string& figure = palette.colour(ColourRole::figure);
  std::string text;

  text += settings.codes.leadInCodes;
  text += bt::kLineEnd;

  text += frame;
  text += labelBlanks;
  text += bt::kTopLeft;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += palette.colour(ColourRole::title);
  text += bt::kTitle;
  text += frame;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += bt::kTopRight;
  text += bt::kLineEnd;

  // The peak row ends in a blank instead of a line end, so bar row 11
  // continues the same file line: 80 columns wrap on the caller's screen.
  text += figure;
  text += figures.peakLabel;
  text += frame;
  text += bt::kVertical;
  text += ' ';
  text += hourCells(palette, tallies, [&](std::int64_t calls) { return calls == figures.peakHourCalls; });
  text += frame;
  text += bt::kVertical;
  text += ' ';

  for (int row = 11; row >= 0; --row) {
    const std::int64_t threshold = figures.rowThresholds[row];
    text += figure;
    text += barRowLabel(figures, row);
    text += frame;
    text += bt::kVertical;
    text += ' ';
    text += hourCells(palette, tallies, [&](std::int64_t calls) { return calls > threshold; });
    text += frame;
    text += bt::kVertical;
    text += bt::kLineEnd;
  }

  // Here the blanks come before the frame colour, unlike the top border.
  text += labelBlanks;
  text += frame;
  text += bt::kBottomLeft;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += palette.colour(ColourRole::name);
  text += bt::kVersion;
  text += frame;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += bt::kBottomRight;
  text += bt::kLineEnd;

  // The half-day line has no colour of its own: it stays in the heading colour.
  text += palette.colour(ColourRole::heading);
  text += bt::kHourHeadings;
  text += bt::kLineEnd;
  text += bt::kHalfDays;
  text += bt::kLineEnd;

  text += palette.colour(ColourRole::name);
  text += bt::kIndent;
  text += settings.bbsName;
  text += palette.colour(ColourRole::summary);
  text += bt::kTimeUsage;
  text += figure;
  text += printForm(static_cast<long long>(figures.totalCalls));
  text += palette.colour(ColourRole::summary);
  text += bt::kCallsReflected;
  text += bt::kLineEnd;

  text += bt::kIndent;
  text += figure;
  text += bt::kSquare;
  for (std::size_t day = 0; day < 7; ++day) {
    text += palette.colour(ColourRole::dayName);
    text += bt::kDayNames[day];
    text += figure;
    text += figures.dayCountTexts[day];
    text += ' ';
  }
  text += bt::kSquare;
  text += ' ';
  text += bt::kLineEnd;

  appendSpeedRow(text, palette, figures, 0);
  text += ' ';
  text += bt::kLineEnd;
  appendSpeedRow(text, palette, figures, 4);
  // The reset comes before the closing codes, so that a caller's terminal
  // is back to plain white whatever the closing codes do.
  text += palette.reset;
  text += settings.codes.closingCodes;
  text += bt::kLineEnd;
  return text;
}

std::string plainBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                              const Tallies& tallies) {
  return bulletinText(settings, plainPalette(), figures, tallies);
}

std::string colourBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                               const Tallies& tallies) {
  return bulletinText(settings, colourPalette(settings.codes), figures, tallies);
}

void writePlainBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                        const Tallies& tallies) {
  writeReportFile(settings.plainBulletinPath, plainBulletinText(settings, figures, tallies));
}

void writeColourBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                         const Tallies& tallies) {
  writeReportFile(settings.colourBulletinPath, colourBulletinText(settings, figures, tallies));
}

}  // namespace calloscn
