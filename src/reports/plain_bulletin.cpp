/*
 * Builds the plain bulletin as one string, top to bottom, and hands it to the report writer in a
 * single call. The graph cells are decided here by comparing each hour's tally with the peak or
 * with a row's threshold, while labels, thresholds and count texts arrive ready in the figures.
 * Appending order is the layout, so moving a statement moves its text on the caller's screen.
 */
#include "reports/plain_bulletin.h"

#include "reports/bulletin_texts.h"
#include "reports/report_file.h"
#include "textio/number_forms.h"

namespace calloscn {

namespace bt = bulletin_texts;

namespace {

// The 24 hour cells of one graph row, hour 0 first, three characters each.
template <typename ShowsBlock>
std::string hourCells(const Tallies& tallies, ShowsBlock showsBlock) {
  std::string cells;
  // Both branches add three characters, so 24 hours always fill 72 columns and the right border
  // stays aligned.
  for (std::int64_t calls : tallies.callsByHour) {
    if (showsBlock(calls)) {
      cells += bt::kShadedBlock;
      cells += "  ";
    } else {
      cells += "   ";
    }
  }
  return cells;
}

// Appends four slots from firstSlot, which may be at most 4 with eight speeds. The line end is
// left to the caller, because the two rows finish differently.
void appendSpeedRow(std::string& text, const BulletinFigures& figures, std::size_t firstSlot) {
  text += bt::kIndent;
  for (std::size_t slot = firstSlot; slot < firstSlot + 4; ++slot) {
    if (slot != firstSlot) text += "  ";
    text += figures.speedLabels[slot];
    text += bt::kBaud;
    text += figures.speedCountTexts[slot];
  }
}

}  // namespace

std::string plainBulletinText(const ReportSettings& settings, const BulletinFigures& figures,
                              const Tallies& tallies) {
  const std::string labelBlanks(figures.labelWidth, ' ');
  // A wider label column moves the whole graph right; the headings follow
  // it so that each hour stays under its column.
  const std::string headingShift(figures.labelWidth > 4 ? figures.labelWidth - 4 : 0, ' ');
  std::string text;

  text += settings.codes.leadInCodes;
  text += bt::kLineEnd;

  text += labelBlanks;
  text += bt::kTopLeft;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += bt::kTitle;
  text.append(bt::kTopRuleLength, bt::kHorizontal);
  text += bt::kTopRight;
  text += bt::kLineEnd;

  // The peak row ends in a blank instead of a line end, so bar row 11
  // continues the same file line: 80 columns wrap on the caller's screen.
  text += figures.peakLabel;
  text += bt::kVertical;
  text += ' ';
  // Equality marks every hour that ties for the peak, not just the first.
  text += hourCells(tallies, [&](std::int64_t calls) { return calls == figures.peakHourCalls; });
  text += bt::kVertical;
  // With a four-character label the row is 4 + 1 + 1 + 72 + 1 + 1 = 80 columns, which the wrap
  // depends on.
  text += ' ';

  for (int row = 11; row >= 0; --row) {
    const std::int64_t threshold = figures.rowThresholds[row];
    text += barRowLabel(figures, row);
    text += bt::kVertical;
    text += ' ';
    // The comparison is strict: at a threshold of 10, an hour with 10 calls stays blank and one
    // with 11 is shaded.
    text += hourCells(tallies, [&](std::int64_t calls) { return calls > threshold; });
    text += bt::kVertical;
    text += bt::kLineEnd;
  }

  text += labelBlanks;
  text += bt::kBottomLeft;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += bt::kVersion;
  text.append(bt::kBottomRuleLength, bt::kDoubleHorizontal);
  text += bt::kBottomRight;
  text += bt::kLineEnd;

  // A label width of 6 gives two blanks here, a width of 4 or less none.
  text += headingShift;
  text += bt::kHourHeadings;
  text += bt::kLineEnd;
  text += headingShift;
  text += bt::kHalfDays;
  text += bt::kLineEnd;

  text += bt::kIndent;
  text += settings.bbsName;
  text += bt::kTimeUsage;
  text += printForm(static_cast<long long>(figures.totalCalls));
  text += bt::kCallsReflected;
  text += bt::kLineEnd;

  text += bt::kIndent;
  text += bt::kSquare;
  for (std::size_t day = 0; day < 7; ++day) {
    text += bt::kDayNames[day];
    text += figures.dayCountTexts[day];
    text += ' ';
  }
  text += bt::kSquare;
  text += ' ';
  text += bt::kLineEnd;

  appendSpeedRow(text, figures, 0);
  text += ' ';
  text += bt::kLineEnd;
  appendSpeedRow(text, figures, 4);
  // The closing codes come before the line end, so they belong to the last speed row.
  text += settings.codes.closingCodes;
  text += bt::kLineEnd;
  return text;
}

void writePlainBulletin(const ReportSettings& settings, const BulletinFigures& figures,
                        const Tallies& tallies) {
  const std::string text = plainBulletinText(settings, figures, tallies);
  writeReportFile(settings.plainBulletinPath, text);
}

}  // namespace calloscn
