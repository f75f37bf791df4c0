#include "reports/colour_bulletin.h"

#include "reports/bulletin_texts.h"
#include "reports/report_file.h"
#include "textio/number_forms.h"

namespace calloscn {

namespace bt = bulletin_texts;

namespace {

// The nine colour roles, numbered as the colour choices of the configuration.
enum Role : std::size_t {
  titleColour = 1,     // the title in the top border
  frameColour = 2,     // borders, corners and the frame bars of the graph
  blockColour = 3,     // each block of the graph
  headingColour = 4,   // hour headings and the half-day line
  nameColour = 5,      // the version text and the board's name
  summaryColour = 6,   // the words of the summary line
  dayNameColour = 7,   // the weekday names
  speedColour = 8,     // indent, labels and " Baud:" of the speed rows
  figureColour = 9,    // axis labels, every count and the two squares
};

// A role's colour string; empty when its choice is outside the colour table,
// and then it simply adds nothing.
const std::string& colour(const ReportSettings& settings, Role role) {
  return settings.codes.colourStrings[role - 1];
}

// The 24 hour cells of one graph row. Each block starts the block colour;
// the blanks after it and the empty cells that follow stay in that colour
// until the frame colour of the right bar.
template <typename ShowsBlock>
std::string hourCells(const ReportSettings& settings, const Tallies& tallies, ShowsBlock showsBlock) {
  std::string cells;
  for (std::int64_t calls : tallies.callsByHour) {
    if (showsBlock(calls)) {
      cells += colour(settings, blockColour);
      cells += bt::kSolidBlock;
      cells += "  ";
    } else {
      cells += "   ";
    }
  }
  return cells;
}

void appendSpeedRow(std::string& text, const ReportSettings& settings, const BulletinFigures& figures,
                    std::size_t firstSlot) {
  for (std::size_t slot = firstSlot; slot < firstSlot + 4; ++slot) {
    if (slot != firstSlot) text += "  ";
    text += colour(settings, speedColour);
    if (slot == firstSlot) text += bt::kIndent;
    text += figures.speedLabels[slot];
    text += bt::kBaud;
    text += colour(settings, figureColour);
    text += figures.speedCountTexts[slot];
  }
}

}  // namespace

std::string colourBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                               const Tallies& tallies) {
  const std::string labelBlanks(figures.labelWidth, ' ');
  const std::string headingShift(figures.labelWidth > 4 ? figures.labelWidth - 4 : 0, ' ');
  const std::string& frame = colour(settings, frameColour);
  std::string text;

  text += settings.codes.leadInCodes;
  text += bt::kLineEnd;

  text += frame;
  text += labelBlanks;
  text += bt::kTopLeft;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += colour(settings, titleColour);
  text += bt::kTitle;
  text += frame;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += bt::kTopRight;
  text += bt::kLineEnd;

  // As in the plain bulletin, the peak row runs on into bar row 11.
  text += colour(settings, figureColour);
  text += figures.peakLabel;
  text += frame;
  text += bt::kVertical;
  text += ' ';
  text += hourCells(settings, tallies,
                    [&](std::int64_t calls) { return calls == figures.peakHourCalls; });
  text += frame;
  text += bt::kVertical;
  text += ' ';

  for (int row = 11; row >= 0; --row) {
    const std::int64_t threshold = figures.rowThresholds[row];
    text += colour(settings, figureColour);
    text += barRowLabel(figures, row);
    text += frame;
    text += bt::kVertical;
    text += ' ';
    text += hourCells(settings, tallies, [&](std::int64_t calls) { return calls > threshold; });
    text += frame;
    text += bt::kVertical;
    text += bt::kLineEnd;
  }

  // Here the blanks come before the frame colour, unlike the top border.
  text += labelBlanks;
  text += frame;
  text += bt::kBottomLeft;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += colour(settings, nameColour);
  text += bt::kVersion;
  text += frame;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += bt::kBottomRight;
  text += bt::kLineEnd;

  // The half-day line has no colour of its own: it stays in the heading colour.
  text += colour(settings, headingColour);
  text += headingShift;
  text += bt::kHourHeadings;
  text += bt::kLineEnd;
  text += headingShift;
  text += bt::kHalfDays;
  text += bt::kLineEnd;

  text += colour(settings, nameColour);
  text += bt::kIndent;
  text += settings.bbsName;
  text += colour(settings, summaryColour);
  text += bt::kTimeUsage;
  text += colour(settings, figureColour);
  text += printForm(static_cast<long long>(figures.totalCalls));
  text += colour(settings, summaryColour);
  text += bt::kCallsReflected;
  text += bt::kLineEnd;

  text += bt::kIndent;
  text += colour(settings, figureColour);
  text += bt::kSquare;
  for (std::size_t day = 0; day < 7; ++day) {
    text += colour(settings, dayNameColour);
    text += bt::kDayNames[day];
    text += colour(settings, figureColour);
    text += figures.dayCountTexts[day];
    text += ' ';
  }
  text += bt::kSquare;
  text += ' ';
  text += bt::kLineEnd;

  appendSpeedRow(text, settings, figures, 0);
  text += ' ';
  text += bt::kLineEnd;
  appendSpeedRow(text, settings, figures, 4);
  // The reset comes before the closing codes, so that a caller's terminal
  // is back to plain white whatever the closing codes do.
  text += settings.codes.colourReset;
  text += settings.codes.closingCodes;
  text += bt::kLineEnd;
  return text;
}

void writeColourBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                         const Tallies& tallies) {
  const std::string text = colourBulletinText(settings, figures, tallies);
  writeReportFile(settings.colourBulletinPath, text);
}

}  // namespace calloscn
