#pragma once
// The geometry of the web page's charts, in the units of an SVG viewBox: a
// bar chart of labelled counts with its grid lines, and a heat map of a
// table of counts, each cell shaded by its share of the largest.

#include <cstdint>
#include <string>
#include <vector>

namespace calloscn {

struct ChartValue {
  std::string label;
  std::int64_t value = 0;
};

struct ChartBar {
  std::string label;
  std::int64_t value = 0;
  double x = 0, y = 0, width = 0, height = 0;  // the bar; height 0 for a zero
  bool labelled = false;                       // its label is written under it
  double labelX = 0;                           // the middle of its column
};

struct ChartGridLine {
  std::int64_t value = 0;
  double y = 0;
};

struct BarChart {
  double width = 0, height = 0;  // the viewBox
  double plotLeft = 0, plotRight = 0;
  double labelY = 0;  // the baseline of the labels under the bars
  std::vector<ChartBar> bars;
  std::vector<ChartGridLine> grid;  // 0 first, up to the top of the plot
};

// The bars of the values in their order, scaled so that the top grid line
// holds the largest; labels are left out at even steps where they would
// crowd each other.
BarChart barChart(const std::vector<ChartValue>& values);

struct HeatCell {
  std::int64_t value = 0;
  double x = 0, y = 0;
  int level = 0;  // 0 for none, else 1 ... kHeatLevels by its share of the largest
};

inline constexpr int kHeatLevels = 8;

struct HeatMap {
  double width = 0, height = 0;  // the viewBox
  double cellSize = 0;
  double rowLabelX = 0;          // right end of the row labels
  double columnLabelY = 0;       // baseline of the column labels, above the cells
  std::vector<double> rowLabelY;      // each row's label baseline
  std::vector<double> columnLabelX;   // each column's middle
  std::vector<std::vector<HeatCell>> rows;
};

// The cells of a table of counts, its rows of equal length.
HeatMap heatMap(const std::vector<std::vector<std::int64_t>>& counts);

}  // namespace calloscn
