#include "analysis/progress_display.h"

#include <algorithm>
#include <cstring>

#include "text/number_forms.h"

namespace calloscn {

namespace {

// The row as printing the form over it leaves it: characters beyond a
// shorter form stay.
[[gnu::always_inline]] inline void overlay(ProgressDisplay::Row& row, const ProgressDisplay::Form& form) {
  row.words[0] = (row.words[0] & ~form.mask[0]) | form.words[0];
  if (form.length > 8) {
    row.words[1] = (row.words[1] & ~form.mask[1]) | form.words[1];
    if (form.length > 16) row.words[2] = (row.words[2] & ~form.mask[2]) | form.words[2];
  }
  row.length = std::max(row.length, form.length);
}

// The print form of a node or hour; the pieces are two characters wide, so
// almost every value lies in -9 ... 99 and comes from a table.
const std::array<ProgressDisplay::Form, 109> kSmallForms = [] {
  std::array<ProgressDisplay::Form, 109> forms;
  for (int v = -9; v <= 99; ++v) forms[static_cast<std::size_t>(v + 9)] = ProgressDisplay::formOf(printForm(v));
  return forms;
}();

const ProgressDisplay::Form& smallForm(int value) {
  if (value >= -9 && value <= 99) return kSmallForms[static_cast<std::size_t>(value + 9)];
  // One for each thread, as the threads of a scan in parts each keep a
  // display of their own.
  static thread_local ProgressDisplay::Form other;
  other = ProgressDisplay::formOf(printForm(value));
  return other;
}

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

ProgressDisplay::Form ProgressDisplay::formOf(const std::string& text) {
  Form form;
  std::array<unsigned char, 24> bytes{};
  std::array<unsigned char, 24> ones{};
  form.length = static_cast<int>(std::min(text.size(), bytes.size()));
  std::memcpy(bytes.data(), text.data(), static_cast<std::size_t>(form.length));
  std::memset(ones.data(), 0xFF, static_cast<std::size_t>(form.length));
  std::memcpy(form.words.data(), bytes.data(), bytes.size());
  std::memcpy(form.mask.data(), ones.data(), ones.size());
  return form;
}

void ProgressDisplay::entryAccepted(int nodeValue, int hourValue, const Form& baudForm) {
  sawAccepted = true;
  lastWasAccepted = true;
  overlay(node, smallForm(nodeValue));
  overlay(hour, smallForm(hourValue));
  overlay(baud, baudForm);
}

namespace {

// The row as printing the values of later over it leaves it: later's
// characters where it wrote, this row's own beyond them.
void appendRow(ProgressDisplay::Row& row, const ProgressDisplay::Row& later) {
  unsigned char bytes[24];
  unsigned char laterBytes[24];
  std::memcpy(bytes, row.words.data(), sizeof bytes);
  std::memcpy(laterBytes, later.words.data(), sizeof laterBytes);
  std::memcpy(bytes, laterBytes, static_cast<std::size_t>(later.length));
  std::memcpy(row.words.data(), bytes, sizeof bytes);
  row.length = std::max(row.length, later.length);
}

}  // namespace

void ProgressDisplay::append(const ProgressDisplay& later) {
  if (!later.sawEntry) return;
  sawEntry = true;
  lastWasAccepted = later.lastWasAccepted;
  if (!later.sawAccepted) return;
  sawAccepted = true;
  appendRow(node, later.node);
  appendRow(hour, later.hour);
  appendRow(baud, later.baud);
}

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

}  // namespace calloscn
