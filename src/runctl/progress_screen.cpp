#include "runctl/progress_screen.h"

#include <cstring>
#include <string>

#include "text/number_forms.h"

namespace calloscn {

namespace {

void putRow(Console& con, int row, int column, const char* bytes, int length) {
  auto& cells = con.cells[static_cast<std::size_t>(row - 1)];
  for (int i = 0; i < length && column + i <= kColumns; ++i) {
    cells[static_cast<std::size_t>(column - 1 + i)] = Cell{static_cast<std::uint8_t>(bytes[i]), kLightGrey};
  }
}

void putText(Console& con, int row, int column, const std::string& text) {
  putRow(con, row, column, text.data(), static_cast<int>(text.size()));
}

}  // namespace

void drawProgress(Console& con, const ProgressDisplay& progress, const Tallies& tallies) {
  if (!progress.sawEntry) return;
  // Row 10: the label from column 2, the count, one more blank. The count
  // only grows, so its latest form covers every earlier one.
  const std::string count = printForm(static_cast<long long>(tallies.callersSeen)) + " ";
  putText(con, 10, 2, "Processing Caller:");
  putText(con, 10, 20, count);
  int cursorRow = 10;
  int cursorColumn = 20 + static_cast<int>(count.size());

  if (progress.sawAccepted) {
    struct DayRow {
      int tab;            // column reached by the tab; row 11 starts by a cursor move
      const char* label;  // ends in column 19
    };
    static constexpr DayRow kDays[7] = {{2, "           Sunday:"}, {13, "Monday:"},  {12, "Tuesday:"},
                                        {10, "Wednesday:"},          {11, "Thursday:"}, {13, "Friday:"},
                                        {11, "Saturday:"}};
    const std::string blanks(12, ' ');
    for (int d = 0; d < 7; ++d) {
      const int row = 11 + d;
      if (d > 0) putRow(con, row, 1, blanks.data(), kDays[d].tab - 1);
      putText(con, row, kDays[d].tab, kDays[d].label);
      putText(con, row, 20, printForm(static_cast<long long>(tallies.callsByDay[static_cast<std::size_t>(d)])));
    }
    const ProgressDisplay::Row* values[3] = {&progress.node, &progress.hour, &progress.baud};
    static constexpr const char* kLabels[3] = {"Connected to Node:", "Connected at Hour:", "Connected at Baud:"};
    for (int i = 0; i < 3; ++i) {
      const int row = 18 + i;
      putRow(con, row, 1, " ", 1);
      putText(con, row, 2, kLabels[i]);
      char bytes[24];
      std::memcpy(bytes, values[i]->words.data(), sizeof bytes);
      putRow(con, row, 20, bytes, values[i]->length);
    }
    if (progress.lastWasAccepted) {
      cursorRow = 21;
      cursorColumn = 1;
    }
  }
  con.row = cursorRow;
  con.column = cursorColumn;
  ++con.version;
}

// The first log is named as the console prints, a long name running on
// into row 10. Each further one replaces the name on row 9 alone, so that
// the progress rows below stay as they are: a name longer than the row
// holds is shown by its end, after "...".
void ProgressScreen::readingLog(std::string_view name) {
  if (!named_) {
    named_ = true;
    moveCursor(con_, 9, 2);
    write(con_, "Retrieving Data from log ");
    write(con_, name);
    endLine(con_);
    return;
  }
  constexpr int kNameColumn = 27;
  constexpr std::size_t kRoom = kColumns - kNameColumn + 1;
  std::string shown(name);
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  shown.resize(kRoom, ' ');
  putText(con_, 9, kNameColumn, shown);
  ++con_.version;
  if (term_) term_->frame(con_);
}

void ProgressScreen::progressed(const ProgressDisplay& rows, const Tallies& tallies) {
  drawProgress(con_, rows, tallies);
  if (term_) term_->frame(con_);
}

void ProgressScreen::ended(const ProgressDisplay& rows, const Tallies& tallies) { drawProgress(con_, rows, tallies); }

}  // namespace calloscn
