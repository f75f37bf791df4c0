/*
 * Works out coordinates only and draws nothing. barChart finds the largest value and the longest
 * label first, lets gridStep fix the scale, and then places grid lines and bars against the same
 * top value. heatMap gives each count a cell of fixed size and shades it against the largest
 * count. As y grows downwards in SVG, a higher bar has a smaller y.
 */
#include "reports/svg_chart.h"

#include <algorithm>
#include <cmath>

namespace calloscn {

namespace {

// The viewBox of a bar chart; its labels are 12 units high, about 7 wide a
// character.
constexpr double kChartWidth = 640;
constexpr double kChartHeight = 240;
constexpr double kPlotLeft = 56;
constexpr double kPlotRight = 632;
constexpr double kPlotTop = 12;
constexpr double kBaseline = 204;
constexpr double kLabelY = 222;
constexpr double kCharWidth = 7;

// The step of the grid lines: 1, 2 or 5 times a power of ten, so that at
// most four steps reach the largest value.
std::int64_t gridStep(std::int64_t largest) {
  std::int64_t step = 1;
  for (;;) {
    for (std::int64_t factor : {1, 2, 5}) {
      // Candidates run 1, 2, 5, 10, 20, 50 and so on, and the first that fits wins. For 130, a
      // step of 20 reaches only 80, while 50 reaches 200, so the step is 50.
      if (step * factor * 4 >= largest) return step * factor;
    }
    step *= 10;
  }
}

}  // namespace

BarChart barChart(const std::vector<ChartValue>& values) {
  BarChart chart;
  chart.width = kChartWidth;
  chart.height = kChartHeight;
  chart.plotLeft = kPlotLeft;
  chart.plotRight = kPlotRight;
  chart.labelY = kLabelY;

  std::int64_t largest = 0;
  std::size_t longestLabel = 1;
  for (const ChartValue& v : values) {
    largest = std::max(largest, v.value);
    longestLabel = std::max(longestLabel, v.label.size());
  }
  const std::int64_t step = gridStep(std::max<std::int64_t>(largest, 1));
  // Rounds the largest value up to a whole step: 130 with step 50 gives 150. At least one step is
  // kept even when every value is zero, because top is a divisor below.
  const std::int64_t top = std::max<std::int64_t>((largest + step - 1) / step, 1) * step;
  for (std::int64_t value = 0; value <= top; value += step) {
    chart.grid.push_back({value, kBaseline - (kBaseline - kPlotTop) * static_cast<double>(value) / static_cast<double>(top)});
  }

  // An empty chart still has its grid; going on would divide by zero columns.
  if (values.empty()) return chart;
  const double column = (kPlotRight - kPlotLeft) / static_cast<double>(values.size());
  const double labelRoom = static_cast<double>(longestLabel) * kCharWidth + 6;
  // With 24 values a column is 24 units wide; five-character labels need 5 * 7 + 6 = 41, so every
  // second bar is labelled. The result is at least 1, which the modulo below relies on.
  const std::size_t labelEvery = static_cast<std::size_t>(std::ceil(labelRoom / column));
  for (std::size_t k = 0; k < values.size(); ++k) {
    ChartBar bar;
    bar.label = values[k].label;
    bar.value = values[k].value;
    bar.width = column * 0.75;
    bar.x = kPlotLeft + column * static_cast<double>(k) + (column - bar.width) / 2;
    bar.height = (kBaseline - kPlotTop) * static_cast<double>(bar.value) / static_cast<double>(top);
    bar.y = kBaseline - bar.height;
    bar.labelled = k % labelEvery == 0;
    bar.labelX = kPlotLeft + column * (static_cast<double>(k) + 0.5);
    chart.bars.push_back(bar);
  }
  return chart;
}

HeatMap heatMap(const std::vector<std::vector<std::int64_t>>& counts) {
  constexpr double kCell = 24;
  constexpr double kRowLabels = 40;   // room left of the cells
  constexpr double kColumnLabels = 20;  // room above them
  HeatMap map;
  map.cellSize = kCell;
  map.rowLabelX = kRowLabels - 6;
  map.columnLabelY = kColumnLabels - 6;
  // The first row alone decides the map's width and its column labels, hence the need for rows of
  // equal length.
  const std::size_t columns = counts.empty() ? 0 : counts.front().size();
  map.width = kRowLabels + kCell * static_cast<double>(columns) + 2;
  map.height = kColumnLabels + kCell * static_cast<double>(counts.size()) + 2;

  std::int64_t largest = 0;
  for (const auto& row : counts) {
    for (std::int64_t value : row) largest = std::max(largest, value);
  }
  for (std::size_t c = 0; c < columns; ++c) map.columnLabelX.push_back(kRowLabels + kCell * (static_cast<double>(c) + 0.5));
  for (std::size_t r = 0; r < counts.size(); ++r) {
    const double y = kColumnLabels + kCell * static_cast<double>(r);
    map.rowLabelY.push_back(y + kCell * 0.5 + 4);
    std::vector<HeatCell> cells;
    for (std::size_t c = 0; c < counts[r].size(); ++c) {
      HeatCell cell;
      cell.value = counts[r][c];
      cell.x = kRowLabels + kCell * static_cast<double>(c);
      cell.y = y;
      // A share above nothing is at least level 1, the largest kHeatLevels.
      if (cell.value > 0) {
        // Rounding up keeps small counts visible: with a largest of 50, a count of 1 gets level 1,
        // 26 gets 5 and 50 gets 8. The divisor is above 0 here, since largest is no less than this
        // value.
        cell.level = static_cast<int>(std::ceil(static_cast<double>(cell.value) * kHeatLevels / static_cast<double>(largest)));
      }
      cells.push_back(cell);
    }
    map.rows.push_back(std::move(cells));
  }
  return map;
}

}  // namespace calloscn
