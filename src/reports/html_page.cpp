/*
 * Builds one self-contained HTML page from a run's tallies, facts and colour bulletin, and hands
 * it to the report writer. Each add function turns its share of the figures into section
 * dictionaries under one page dictionary, and the template expands once over that tree at the end.
 * Figure pairs a chart with its table: the geometry comes from barChart or heatMap, and the
 * numbers go out as decimal text. A section with no dictionary prints nothing, so which parts
 * appear depends on what was added. The figures and their links in the contents stand in the order
 * in which the Figure objects are made.
 */
#include "reports/html_page.h"

#include <ctemplate/template.h>
#include <ctemplate/template_cache.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "reports/bulletin_cells.h"
#include "reports/report_file.h"
#include "reports/svg_chart.h"
#include "text/cp437.h"
#include "text/utf8.h"

// The page is laid out by a ctemplate template compiled into the program,
// with the library's auto-escaping on: the template parser works out, for
// every variable, the escaping its place needs (text, attribute), so that
// no text of the configuration or the log can become markup. The page has
// no script and asks for nothing: its styles and charts are all in it, and
// it names no other file. Its colours follow the reader's light or dark
// preference; the bulletin keeps the PC's colours on black in both.

namespace calloscn {

namespace {

// The bulletin is drawn twice over, in the same place: once as cells, each
// exactly one character wide (1ch), so that a glyph a fallback font draws
// wider or narrower cannot move a column, and once as each row's plain
// text, transparent, on top. The cells are what is seen; the text is what
// is selected, copied and found, which a search could not do across cells.
// On a phone the bulletin keeps a readable size and scrolls sideways.
// A row is exactly one em high, as a PC's character cell is filled: the
// box and block characters then meet the rows above and below them, where
// a taller line left gaps in the frame and the bars.
constexpr std::string_view kPageTemplate = R"PAGE({{%AUTOESCAPE context="HTML"}}<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<meta name="generator" content="calloscn {{VERSION}}">
<title>{{BOARD}}: callers by hour, day, speed, month and node</title>
<style>
:root { color-scheme: light dark; --bg: #f6f6f3; --fg: #1d1d1f; --muted: #595959; --card: #ffffff; --line: #d5d5d0; --bar: #2f62b3; --grid: #e3e3de; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #121417; --fg: #e9e9e7; --muted: #a9abae; --card: #1b1e22; --line: #363a40; --bar: #7aaaff; --grid: #2c3036; }
}
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--fg); font: 16px/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; }
header, main, footer { max-width: 76rem; margin: 0 auto; padding: 0 1rem; }
h1 { font-size: 1.75rem; line-height: 1.25; margin: 1.5rem 0 0.25rem; overflow-wrap: anywhere; }
.lead { margin: 0 0 0.5rem; color: var(--muted); }
nav ul { list-style: none; margin: 0.5rem 0; padding: 0; display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; }
a { color: var(--bar); }
section { background: var(--card); border: 1px solid var(--line); border-radius: 0.5rem; padding: 1rem; margin: 1rem 0; }
@media (max-width: 30rem) {
  header, main, footer { padding: 0 0.5rem; }
  section { padding: 0.75rem; }
}
h2 { font-size: 1.25rem; margin: 0 0 0.75rem; }
p { margin: 0.5rem 0; }
.facts { display: grid; grid-template-columns: minmax(0, 1fr); gap: 0 1rem; margin: 0; }
.facts dt { font-weight: 600; }
.facts dd { margin: 0 0 0.5rem; overflow-wrap: anywhere; }
.facts ul { margin: 0; padding-left: 1.25rem; }
@media (min-width: 40rem) {
  .facts { grid-template-columns: max-content minmax(0, 1fr); }
  .facts dd { margin: 0 0 0.25rem; }
}
.figure { display: grid; gap: 1rem; grid-template-columns: minmax(0, 1fr); align-items: start; }
@media (min-width: 64rem) { .figure { grid-template-columns: minmax(0, 3fr) minmax(0, 2fr); } .figure.wide { grid-template-columns: minmax(0, 1fr); } }
.scroll { overflow-x: auto; max-width: 100%; }
.tall { max-height: 22rem; overflow-y: auto; }
svg.chart { display: block; width: 100%; height: auto; }
.figure.wide svg.chart { max-width: 52rem; }
svg text { fill: var(--fg); font-size: 13px; font-family: inherit; }
svg .tick { text-anchor: end; fill: var(--muted); }
svg .label { text-anchor: middle; }
svg .row-label { text-anchor: end; }
.bar { fill: var(--bar); }
.gridline { stroke: var(--line); stroke-width: 1; }
.heat { fill: var(--bar); }
.heat.h0 { fill: var(--grid); }
.h1 { fill-opacity: 0.16; } .h2 { fill-opacity: 0.28; } .h3 { fill-opacity: 0.4; } .h4 { fill-opacity: 0.52; }
.h5 { fill-opacity: 0.64; } .h6 { fill-opacity: 0.76; } .h7 { fill-opacity: 0.88; } .h8 { fill-opacity: 1; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: 600; padding-bottom: 0.25rem; }
th, td { padding: 0.15rem 0.6rem; border-bottom: 1px solid var(--line); text-align: right; white-space: nowrap; }
th[scope="row"], thead th:first-child { text-align: left; }
thead th { position: sticky; top: 0; background: var(--card); }
tfoot th, tfoot td { font-weight: 600; border-bottom: 0; }
.compact th, .compact td { padding: 0.1rem 0.3rem; }
.screen-wrap { overflow-x: auto; max-width: 100%; }
.screen { display: inline-block; background: #000000; padding: 0.6em 1ch; border-radius: 0.25rem; font-family: "DejaVu Sans Mono", "Liberation Mono", "Cascadia Mono", Consolas, Menlo, "Courier New", monospace; font-size: max(11px, min(1rem, calc((100vw - 3rem) / 50))); line-height: 1; }
.row { position: relative; display: block; width: 80ch; height: 1em; white-space: pre; }
.cells { display: block; height: 1em; user-select: none; -webkit-user-select: none; }
.cells span { display: inline-block; width: 1ch; height: 1em; line-height: 1em; overflow: hidden; vertical-align: top; text-align: center; }
.text { position: absolute; left: 0; top: 0; width: 80ch; height: 1em; overflow: hidden; color: transparent; }
.text::selection { background: rgba(170, 170, 170, 0.45); color: transparent; }
.c0 { color: #000000; } .c1 { color: #0000AA; } .c2 { color: #00AA00; } .c3 { color: #00AAAA; }
.c4 { color: #AA0000; } .c5 { color: #AA00AA; } .c6 { color: #AA5500; } .c7 { color: #AAAAAA; }
.c8 { color: #555555; } .c9 { color: #5555FF; } .c10 { color: #55FF55; } .c11 { color: #55FFFF; }
.c12 { color: #FF5555; } .c13 { color: #FF55FF; } .c14 { color: #FFFF55; } .c15 { color: #FFFFFF; }
footer { color: var(--muted); padding-bottom: 2rem; }
</style>
</head>
<body>
<header>
<h1>{{BOARD}}</h1>
<p class="lead">Callers by hour, weekday, speed, month and node, from the caller log.</p>
<nav aria-label="Contents">
<ul>
<li><a href="#facts">Facts</a></li>
<li><a href="#bulletin">Bulletin</a></li>
{{#FIGURE}}<li><a href="#{{ID}}">{{HEADING}}</a></li>
{{/FIGURE}}</ul>
</nav>
</header>
<main>
<section id="facts" aria-labelledby="facts-heading">
<h2 id="facts-heading">Facts</h2>
<dl class="facts">
<dt>Board</dt><dd>{{BOARD}}</dd>
<dt>Dates counted</dt><dd>{{WINDOW}}</dd>
<dt>First date</dt><dd>{{FIRST_DATE}}</dd>
<dt>Last date</dt><dd>{{LAST_DATE}}</dd>
<dt>Entries read</dt><dd>{{ENTRIES_READ}}</dd>
<dt>Counted by hour</dt><dd>{{COUNTED_BY_HOUR}}</dd>
<dt>Accepted (at a configured speed)</dt><dd>{{ACCEPTED}}</dd>
<dt>Left out, outside the dates counted</dt><dd>{{OUTSIDE_WINDOW}}</dd>
<dt>Left out as bad</dt><dd>{{LEFT_OUT_AS_BAD}}</dd>
<dt>Logs read</dt><dd>{{#NO_LOGS}}none named{{/NO_LOGS}}{{#LOGS}}<ul>{{#LOG}}<li>{{NAME}}</li>{{/LOG}}</ul>{{/LOGS}}</dd>
<dt>Run</dt><dd>{{RUN_TIME}}</dd>
<dt>Program</dt><dd>calloscn {{VERSION}}</dd>
</dl>
</section>
<section id="bulletin" aria-labelledby="bulletin-heading">
<h2 id="bulletin-heading">Bulletin</h2>
<p>The colour bulletin as a caller's screen shows it.</p>
{{#SCREEN}}<div class="screen-wrap"><div class="screen">
{{#ROW}}<div class="row"><span class="cells" aria-hidden="true">{{#CELL}}<span class="c{{COLOUR}}">{{GLYPH}}</span>{{/CELL}}</span><span class="text">{{TEXT}}</span></div>
{{/ROW}}</div></div>
{{/SCREEN}}{{#NO_SCREEN}}<p>No colour bulletin was written.</p>
{{/NO_SCREEN}}</section>
{{#FIGURE}}<section id="{{ID}}" aria-labelledby="{{ID}}-heading">
<h2 id="{{ID}}-heading">{{HEADING}}</h2>
{{#NOTE}}<p>{{TEXT}}</p>
{{/NOTE}}<div class="figure{{FIGURE_CLASS}}">
{{#BARS}}<svg class="chart" viewBox="0 0 {{WIDTH}} {{HEIGHT}}" role="img" aria-label="{{TITLE}}">
<title>{{TITLE}}</title>
{{#GRID}}<line class="gridline" x1="{{X1}}" y1="{{Y}}" x2="{{X2}}" y2="{{Y}}"/><text class="tick" x="{{TEXT_X}}" y="{{TEXT_Y}}">{{VALUE}}</text>
{{/GRID}}{{#BAR}}<rect class="bar" x="{{X}}" y="{{Y}}" width="{{WIDTH}}" height="{{HEIGHT}}"><title>{{LABEL}}: {{VALUE}}</title></rect>
{{/BAR}}{{#LABEL}}<text class="label" x="{{X}}" y="{{Y}}">{{TEXT}}</text>
{{/LABEL}}</svg>
{{/BARS}}{{#HEAT}}<div class="scroll"><svg class="chart" viewBox="0 0 {{WIDTH}} {{HEIGHT}}" role="img" aria-label="{{TITLE}}">
<title>{{TITLE}}</title>
{{#COLUMN}}<text class="label" x="{{X}}" y="{{Y}}">{{TEXT}}</text>
{{/COLUMN}}{{#HEAT_ROW}}<text class="row-label" x="{{X}}" y="{{Y}}">{{TEXT}}</text>
{{#HEAT_CELL}}<rect class="heat h{{LEVEL}}" x="{{X}}" y="{{Y}}" width="{{SIZE}}" height="{{SIZE}}"><title>{{LABEL}}: {{VALUE}}</title></rect>
{{/HEAT_CELL}}{{/HEAT_ROW}}</svg></div>
{{/HEAT}}<div class="scroll{{TABLE_CLASS}}">
<table>
<caption>{{CAPTION}}</caption>
<thead><tr>{{#HEAD}}<th scope="col">{{TEXT}}</th>{{/HEAD}}</tr></thead>
<tbody>
{{#TABLE_ROW}}<tr><th scope="row">{{KEY}}</th>{{#TABLE_CELL}}<td>{{TEXT}}</td>{{/TABLE_CELL}}</tr>
{{/TABLE_ROW}}</tbody>
{{#TOTAL}}<tfoot><tr><th scope="row">{{KEY}}</th>{{#TABLE_CELL}}<td>{{TEXT}}</td>{{/TABLE_CELL}}</tr></tfoot>
{{/TOTAL}}</table>
</div>
</div>
</section>
{{/FIGURE}}</main>
<footer>
<p>Written by calloscn {{VERSION}} at {{RUN_TIME}}.</p>
</footer>
</body>
</html>
)PAGE";

// The name under which the template is stored and later expanded. It is a key in the cache and not
// a file name; both calls must use it.
constexpr std::string_view kTemplateKey = "calloscn-page";

// The template, parsed once, in a cache of the page's own that is frozen at
// once: it is never looked for on disk.
const ctemplate::TemplateCache& pageTemplates() {
  // A function-local static: the first call parses, later calls reuse the result, and the language
  // makes the first call safe to race. If the lambda throws, the cache stays unset and the next
  // call tries again.
  static const std::unique_ptr<ctemplate::TemplateCache> cache = [] {
    auto made = std::make_unique<ctemplate::TemplateCache>();
    // The cache looks a template up by its key together with its strip mode, so htmlPage must
    // expand with this same STRIP_BLANK_LINES; another mode would not find it.
    if (!made->StringToTemplateCache(std::string(kTemplateKey), std::string(kPageTemplate),
                                     ctemplate::STRIP_BLANK_LINES)) {
      // The template is a constant of the program, so whether it parses depends on no input. A
      // failure here means that the template text was edited wrongly, hence logic_error.
      throw std::logic_error("the web page's template does not parse");
    }
    // A frozen cache takes no further templates and reloads none, which is the state that
    // ExpandNoLoad expects.
    made->Freeze();
    return made;
  }();
  return *cache;
}

using Dictionary = ctemplate::TemplateDictionary;

// The length goes along with the pointer, so the value need not end in a null byte. SetValue
// copies the text into the dictionary, which is why callers may pass temporaries such as
// units(...) and count(...). Setting a name again replaces its value.
void set(Dictionary* d, const char* name, std::string_view value) {
  d->SetValue(name, ctemplate::TemplateString(value.data(), value.size()));
}

std::string count(std::int64_t n) { return std::to_string(n); }

// A length of the charts, to a hundredth, without trailing zeros.
std::string units(double value) {
  // Two decimals are always printed, so a point is there to stop the stripping of zeros: 12.50
  // becomes 12.5, while 100.00 loses only its decimals and keeps the zeros of the hundred.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // When both decimals were zeros the point is left at the end: 100.00 is "100." here and becomes
  // "100".
  if (s.back() == '.') s.pop_back();
  // A tiny negative length such as -0.001 prints as -0.00 and is stripped to "-0"; it is written
  // as plain 0.
  return s == "-0" ? "0" : s;
}

// Text of the configuration (the board's name) in code page 437, each byte
// as the PC shows it: the control bytes as their symbols too, which a page
// cannot hold as characters.
std::string screenText(std::string_view cp437) {
  std::string text;
  // The cast matters where char is signed: byte 0xB3 would otherwise be a negative number and not
  // 179.
  for (char c : cp437) text += cp437Utf8(static_cast<std::uint8_t>(c));
  return text;
}

// A log's name: as it is when it is UTF-8 without control characters, as a
// name on Linux usually is, else read as code page 437, as an old archive's
// or a configured path's bytes are.
std::string nameText(std::string_view name) {
  // Holds nothing when the bytes are not valid UTF-8, which the test below checks before it looks
  // at the points.
  const std::optional<std::u32string> points = utf8CodePoints(name);
  // The controls, C0 and C1, and the noncharacters are not characters a
  // page may hold.
  const auto forbidden = [](char32_t c) {
    // The last test masks out the plane and the lowest bit, so it catches the last two code points
    // of every plane: U+FFFE and U+FFFF, and also 0x1FFFE, since 0x1FFFE & 0xFFFE is 0xFFFE.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
  };
  // One forbidden character is enough to have the whole name read as code page 437, not just that
  // character, so a name is never a mix of two readings.
  if (!points || std::any_of(points->begin(), points->end(), forbidden)) return screenText(name);
  return std::string(name);
}

// A missing window and a window with neither end say the same. After the first three tests only a
// window with an end and no start is left, so the last line may read until without a check.
std::string windowText(const std::optional<JsonWindow>& window) {
  if (!window || (!window->since && !window->until)) return "every date";
  if (window->since && window->until) return window->since->text() + " to " + window->until->text();
  if (window->since) return "from " + window->since->text() + " on";
  return "up to " + window->until->text();
}

// A speed's exact value: a whole rate as a whole number (115200), else the
// shortest form that reads back as the same single (1200.5).
std::string rateText(float rate) {
  char text[64];
  // Without the whole-number branch 1000000 would come out as "1e+06", its shortest form. The
  // limit lies just under 2^63, about 9.22e18, so the cast to a 64-bit integer cannot overflow.
  // Infinity fails the limit and NaN fails the comparison with itself, so both take the
  // floating-point branch.
  const auto [end, fault] = std::trunc(rate) == rate && std::fabs(rate) < 9.2e18f
                                ? std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(rate))
                                : std::to_chars(text, text + sizeof text, rate);
  // The end pointer bounds the text, since to_chars writes no null byte.
  return fault == std::errc{} ? std::string(text, end) : std::string("?");
}

// Indexed by the day number of the tallies and the history, Sunday being 0. The charts take the
// first three letters, which differ for all seven days.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
// Indexed by month - 1, so a month number must be 1 to 12 before it is used here.
constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

// One chart and its table: the figures as bars (or a heat map) and the
// same figures in rows.
struct Figure {
  // Owned by the page's dictionary, not by Figure. It stays valid as long as the page does, so a
  // Figure can go out of scope once it is filled.
  Dictionary* d;

  // Adds one more FIGURE to the page. The template goes through the FIGURE sections twice, for the
  // contents list and for the body, so one dictionary feeds both; id is the link's target and the
  // section's own id and must be unique in the page. The two class values get their defaults here,
  // and wide() and tableClass() replace them.
  Figure(Dictionary* page, std::string_view id, std::string_view heading) : d(page->AddSectionDictionary("FIGURE")) {
    set(d, "ID", id);
    set(d, "HEADING", heading);
    set(d, "TABLE_CLASS", "");
    set(d, "FIGURE_CLASS", "");
  }

  // The table below the chart rather than beside it.
  void wide() { set(d, "FIGURE_CLASS", " wide"); }

  // Each call adds a paragraph of its own above the chart.
  void note(std::string_view text) { set(d->AddSectionDictionary("NOTE"), "TEXT", text); }

  // Draws the values in their given order. The title is written twice by the template, as the
  // picture's accessible label and as its SVG title. The bars' own WIDTH and HEIGHT hide the
  // chart's, which a section inside would otherwise inherit.
  void bars(std::string_view title, const std::vector<ChartValue>& values) {
    const BarChart chart = barChart(values);
    Dictionary* s = d->AddSectionDictionary("BARS");
    set(s, "TITLE", title);
    set(s, "WIDTH", units(chart.width));
    set(s, "HEIGHT", units(chart.height));
    // The value of a line is right-aligned by its style, so it ends 6 units left of the plot. The
    // 4 units added to y lower the text's baseline, so that the digits stand about level with the
    // line.
    for (const ChartGridLine& line : chart.grid) {
      Dictionary* g = s->AddSectionDictionary("GRID");
      set(g, "X1", units(chart.plotLeft));
      set(g, "X2", units(chart.plotRight));
      set(g, "Y", units(line.y));
      set(g, "TEXT_X", units(chart.plotLeft - 6));
      set(g, "TEXT_Y", units(line.y + 4));
      set(g, "VALUE", count(line.value));
    }
    // Every bar carries its label and value as a tooltip, whether or not its label is also printed
    // under the axis.
    for (const ChartBar& bar : chart.bars) {
      Dictionary* b = s->AddSectionDictionary("BAR");
      set(b, "X", units(bar.x));
      set(b, "Y", units(bar.y));
      set(b, "WIDTH", units(bar.width));
      set(b, "HEIGHT", units(bar.height));
      set(b, "LABEL", bar.label);
      set(b, "VALUE", count(bar.value));
      // barChart decides which bars get a printed label. LABEL is a section here and a variable
      // inside BAR; the dictionary keeps the two kinds apart, so the shared name does no harm.
      if (bar.labelled) {
        Dictionary* l = s->AddSectionDictionary("LABEL");
        set(l, "X", units(bar.labelX));
        set(l, "Y", units(chart.labelY));
        set(l, "TEXT", bar.label);
      }
    }
  }

  // counts holds one inner vector for each row. The names are looked up by the row and column
  // numbers of the map without a check, so rowNames and columnNames must be at least as long as
  // the map's rows and columns.
  void heat(std::string_view title, const std::vector<std::string>& rowNames,
            const std::vector<std::string>& columnNames, const std::vector<std::vector<std::int64_t>>& counts) {
    const HeatMap map = heatMap(counts);
    Dictionary* s = d->AddSectionDictionary("HEAT");
    set(s, "TITLE", title);
    set(s, "WIDTH", units(map.width));
    set(s, "HEIGHT", units(map.height));
    for (std::size_t c = 0; c < map.columnLabelX.size(); ++c) {
      Dictionary* l = s->AddSectionDictionary("COLUMN");
      set(l, "X", units(map.columnLabelX[c]));
      set(l, "Y", units(map.columnLabelY));
      set(l, "TEXT", columnNames[c]);
    }
    for (std::size_t r = 0; r < map.rows.size(); ++r) {
      Dictionary* row = s->AddSectionDictionary("HEAT_ROW");
      set(row, "X", units(map.rowLabelX));
      set(row, "Y", units(map.rowLabelY[r]));
      set(row, "TEXT", rowNames[r]);
      for (std::size_t c = 0; c < map.rows[r].size(); ++c) {
        // The square is drawn 1 unit in from each side of its cell, which leaves a gap between
        // neighbours: a cell 24 units wide at x 40 is painted from 41 to 63.
        const HeatCell& cell = map.rows[r][c];
        // The level becomes the class h0 to h8 of the style sheet: h0 has the colour of the grid,
        // and h1 to h8 are the bar colour at growing opacity.
        Dictionary* h = row->AddSectionDictionary("HEAT_CELL");
        set(h, "LEVEL", count(cell.level));
        set(h, "X", units(cell.x + 1));
        set(h, "Y", units(cell.y + 1));
        set(h, "SIZE", units(map.cellSize - 2));
        set(h, "LABEL", rowNames[r] + " " + columnNames[c]);
        set(h, "VALUE", count(cell.value));
      }
    }
  }

  // heads names every column, the one of the row keys included, so a row passes one cell fewer
  // than there are heads. Nothing checks this; a wrong number shifts the cells under the wrong
  // heads.
  void table(std::string_view caption, const std::vector<std::string>& heads) {
    set(d, "CAPTION", caption);
    for (const std::string& head : heads) set(d->AddSectionDictionary("HEAD"), "TEXT", head);
  }

  // extra is joined straight onto the class "scroll", so it must begin with a blank: " tall" gives
  // "scroll tall", a box of limited height that scrolls under fixed heads.
  void tableClass(std::string_view extra) { set(d, "TABLE_CLASS", extra); }

  // Rows are printed in the order of the calls. TABLE_ROW and TOTAL have the same inner names, KEY
  // and TABLE_CELL, which lets one method fill both.
  void row(std::string_view key, const std::vector<std::string>& cells, const char* section = "TABLE_ROW") {
    Dictionary* r = d->AddSectionDictionary(section);
    set(r, "KEY", key);
    for (const std::string& cell : cells) set(r->AddSectionDictionary("TABLE_CELL"), "TEXT", cell);
  }

  // To be called once for a table: the TOTAL section holds the whole tfoot element, so a second
  // call would print a second one.
  void total(std::string_view key, const std::vector<std::string>& cells) { row(key, cells, "TOTAL"); }
};

// Sets its values on the page itself, not in a section, so the footer can use RUN_TIME as well.
void addFacts(Dictionary* page, const Tallies& tallies, const PageFacts& facts) {
  set(page, "WINDOW", windowText(facts.run.window));
  set(page, "FIRST_DATE", facts.run.firstDate ? facts.run.firstDate->text() : "no entry was dated");
  set(page, "LAST_DATE", facts.run.lastDate ? facts.run.lastDate->text() : "no entry was dated");
  set(page, "ENTRIES_READ", count(facts.run.entriesRead));
  // Summed here from the 24 hours and shown beside acceptedCalls, which is a tally of its own: the
  // two figures need not agree.
  std::int64_t byHour = 0;
  for (std::int64_t calls : tallies.callsByHour) byHour += calls;
  set(page, "COUNTED_BY_HOUR", count(byHour));
  set(page, "ACCEPTED", count(tallies.acceptedCalls));
  set(page, "OUTSIDE_WINDOW", count(facts.run.outsideWindow));
  set(page, "LEFT_OUT_AS_BAD", count(facts.run.leftOutAsBad));
  // Exactly one of the two sections is shown, so the entry for the logs is never blank.
  if (facts.logsRead.empty()) {
    page->ShowSection("NO_LOGS");
  } else {
    // LOGS is added once, for the list element around the names; each name is then a LOG inside
    // it.
    Dictionary* logs = page->AddSectionDictionary("LOGS");
    for (const std::string& name : facts.logsRead) set(logs->AddSectionDictionary("LOG"), "NAME", nameText(name));
  }
  set(page, "RUN_TIME", facts.runTime);
}

void addScreen(Dictionary* page, const ReportSettings& settings, const PageFacts& facts) {
  // The cells are read back from the bytes of the bulletin itself, with the configuration's codes,
  // so the page shows what the bulletin holds rather than a second rendering of the figures.
  const std::vector<BulletinRow> rows = bulletinCells(facts.colourBulletin, settings.codes);
  // No rows means no bulletin to show; the page then says so in place of the screen.
  if (rows.empty()) {
    page->ShowSection("NO_SCREEN");
    return;
  }
  Dictionary* screen = page->AddSectionDictionary("SCREEN");
  for (const BulletinRow& cells : rows) {
    Dictionary* row = screen->AddSectionDictionary("ROW");
    std::string text;
    // Each cell goes out twice: as a coloured glyph of its own, and as part of the row's text,
    // which is set once the row is complete. Both come from the same byte, so what is copied
    // matches what is seen.
    for (const BulletinCell& cell : cells) {
      Dictionary* c = row->AddSectionDictionary("CELL");
      const std::string& glyph = cp437Utf8(cell.byte);
      set(c, "COLOUR", count(cell.colour));
      // A blank cell holds a no-break space, which no layout of the page
      // can fold away; the text keeps the blank.
      set(c, "GLYPH", glyph == " " ? "\u00A0" : glyph);
      text += glyph;
    }
    set(row, "TEXT", text);
  }
}

// Always two digits for the hours of a day, 7 giving "07", so that chart labels, table keys and
// tooltips line up.
std::string hourName(std::size_t hour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02zu", hour);
  return text;
}

void addHours(Dictionary* page, const Tallies& tallies) {
  Figure f(page, "hours", "Calls by hour");
  // Chart and table are both filled from this list, so they cannot disagree.
  std::vector<ChartValue> values;
  std::int64_t total = 0;
  for (std::size_t h = 0; h < tallies.callsByHour.size(); ++h) {
    values.push_back({hourName(h), tallies.callsByHour[h]});
    total += tallies.callsByHour[h];
  }
  f.note("Calls that began in each hour of the day, as the statistics log counts them.");
  f.bars("Bar chart of the calls in each hour of the day, 00 to 23", values);
  f.table("Calls by hour", {"Hour", "Calls"});
  f.tableClass(" tall");
  // The table's key is the chart's label with minutes added: "07" becomes "07:00".
  for (const ChartValue& v : values) f.row(v.label + ":00", {count(v.value)});
  f.total("All hours", {count(total)});
}

// Takes the tallies' count by day, which holds accepted calls only. The weekday totals of the heat
// map's table come from the history instead and may differ from these.
void addWeekdays(Dictionary* page, const Tallies& tallies) {
  Figure f(page, "weekdays", "Calls by weekday");
  std::vector<ChartValue> values;
  std::int64_t total = 0;
  for (std::size_t day = 0; day < 7; ++day) {
    values.push_back({std::string(kDayNames[day].substr(0, 3)), tallies.callsByDay[day]});
    total += tallies.callsByDay[day];
  }
  f.note("Accepted calls on each day of the week, as the bulletin counts them.");
  f.bars("Bar chart of the calls on each weekday, Sunday to Saturday", values);
  f.table("Calls by weekday", {"Weekday", "Calls"});
  for (std::size_t day = 0; day < 7; ++day) f.row(kDayNames[day], {count(values[day].value)});
  f.total("All days", {count(total)});
}

void addWeekdayHours(Dictionary* page, const ScanHistory& history) {
  Figure f(page, "weekday-hours", "Calls by weekday and hour");
  std::vector<std::string> days;
  std::vector<std::string> hours;
  std::vector<std::vector<std::int64_t>> counts;
  for (std::size_t day = 0; day < 7; ++day) {
    days.emplace_back(kDayNames[day].substr(0, 3));
    // Copies the day's counts into a row of the map. Only 24 hour names are made below, and heat()
    // uses the column number to find them, so each day must have 24 counts.
    counts.emplace_back(history.byWeekdayHour[day].begin(), history.byWeekdayHour[day].end());
  }
  for (std::size_t h = 0; h < 24; ++h) hours.push_back(hourName(h));
  f.note("Calls with a real date and an hour 00 to 23, by the weekday of their date and their hour; the stronger the colour, the more calls.");
  f.heat("Heat map of the calls by weekday, Sunday to Saturday, and hour, 00 to 23", days, hours, counts);
  // 26 heads in all: the weekday, the 24 hours and the day's sum. Each row below matches them with
  // its key, 24 counts and the total.
  std::vector<std::string> heads = {"Weekday"};
  heads.insert(heads.end(), hours.begin(), hours.end());
  heads.push_back("All");
  f.table("Calls by weekday and hour", heads);
  f.tableClass(" compact");
  // With so many columns the table would not fit beside the map, so it goes underneath.
  f.wide();
  for (std::size_t day = 0; day < 7; ++day) {
    std::vector<std::string> cells;
    std::int64_t total = 0;
    for (std::int64_t calls : counts[day]) {
      cells.push_back(count(calls));
      total += calls;
    }
    cells.push_back(count(total));
    f.row(kDayNames[day], cells);
  }
}

void addSpeeds(Dictionary* page, const ReportSettings& settings, const Tallies& tallies, const PageFacts& facts) {
  {
    // The braces end the first Figure before the second one, which reuses the same names.
    Figure f(page, "slots", "Calls by configured speed");
    std::vector<ChartValue> values;
    f.note("Accepted calls at each speed of the configuration; an unused slot counts none.");
    f.table("Calls by configured speed", {"Slot", "Speed", "Calls"});
    std::int64_t total = 0;
    for (std::size_t slot = 0; slot < settings.baudRates.size(); ++slot) {
      const float rate = settings.baudRates[slot];
      // A rate of 0 marks an unused slot. It gets no bar, but it keeps its row in the table, so
      // the slot numbers run on without a gap.
      const bool used = rate != 0;
      if (used) values.push_back({rateText(rate), tallies.callsByBaud[slot]});
      f.row(std::to_string(slot + 1), {used ? rateText(rate) : "unused", count(tallies.callsByBaud[slot])});
      // Added for unused slots too, so the total is the sum of every row shown.
      total += tallies.callsByBaud[slot];
    }
    // Two cells, as in the rows above: the first fills the speed column and brings the total under
    // the calls.
    f.total("All slots", {"", count(total)});
    // Called after the table here, which changes nothing: the template fixes where the chart and
    // the table stand in a figure.
    f.bars("Bar chart of the calls at each configured speed", values);
  }
  {
    Figure f(page, "speeds", "Every speed seen");
    // A copy, because facts is constant and the sort works in place.
    std::vector<JsonSpeedSeen> seen = facts.run.speedsSeen;
    std::sort(seen.begin(), seen.end(), [](const JsonSpeedSeen& a, const JsonSpeedSeen& b) { return a.rate < b.rate; });
    std::vector<ChartValue> values;
    std::int64_t total = 0;
    for (const JsonSpeedSeen& speed : seen) {
      values.push_back({rateText(speed.rate), speed.calls});
      total += speed.calls;
    }
    f.note("Every connection speed in the entries counted, configured or not, slowest first.");
    f.bars("Bar chart of the calls at every speed seen, slowest first", values);
    f.table("Calls at every speed seen", {"Speed", "Calls"});
    for (const ChartValue& v : values) f.row(v.label, {count(v.value)});
    f.total("All speeds", {count(total)});
  }
}

void addMonths(Dictionary* page, const ScanHistory& history) {
  Figure f(page, "months", "Calls by month");
  std::vector<ChartValue> values;
  // Runs parallel to values: names[k] is the table's long form of the chart label values[k].label.
  std::vector<std::string> names;
  std::int64_t total = 0;
  // A month comes as year * 100 + month: 199503 splits into 1995 and 3, giving the label "1995-03"
  // for the chart and "March 1995" for the table.
  for (const auto [yearMonth, calls] : callsByMonth(history.byDay)) {
    const int year = yearMonth / 100;
    const int month = yearMonth % 100;
    char label[32];  // room for any int, as the compiler counts
    std::snprintf(label, sizeof label, "%04d-%02d", year, month);
    values.push_back({label, calls});
    names.push_back(std::string(kMonthNames[month - 1]) + " " + std::to_string(year));
    total += calls;
  }
  f.note("Calls in every month from the first to the last of the entries counted. Entries whose date names no "
         "day of the calendar: " + count(history.noRealDay) + ".");
  f.bars("Bar chart of the calls in each month, the first month first", values);
  f.table("Calls by month", {"Month", "Calls"});
  f.tableClass(" tall");
  for (std::size_t k = 0; k < values.size(); ++k) f.row(names[k], {count(values[k].value)});
  // Calls without a real day belong to no month, so they have no bar, only this row after the
  // months.
  f.row("No real day", {count(history.noRealDay)});
  // The undated calls are added here, since the loop summed the months alone; the total then
  // equals the sum of the rows above it.
  f.total("All", {count(total + history.noRealDay)});
}

void addNodes(Dictionary* page, const ScanHistory& history) {
  Figure f(page, "nodes", "Calls by node");
  // The first bar gathers every node number below 1, so values is one longer than byNode and
  // values[k + 1] belongs to byNode[k].
  std::vector<ChartValue> values = {{"≤0", history.nodeBelowOne}};
  // Starts from the calls below node 1, which the loop does not visit.
  std::int64_t total = history.nodeBelowOne;
  for (std::size_t k = 0; k < history.byNode.size(); ++k) {
    // byNode starts at node 1, so its index 0 is shown as node 1.
    values.push_back({std::to_string(k + 1), history.byNode[k]});
    total += history.byNode[k];
  }
  f.note("Calls on each node of the board, and on node 0 and below.");
  f.bars("Bar chart of the calls on each node, node 0 and below first", values);
  f.table("Calls by node", {"Node", "Calls"});
  // Written apart from the loop because the table spells this group out, where the chart has room
  // only for a short sign.
  f.row("0 and below", {count(history.nodeBelowOne)});
  for (std::size_t k = 0; k < history.byNode.size(); ++k) f.row(std::to_string(k + 1), {count(history.byNode[k])});
  f.total("All nodes", {count(total)});
}

}  // namespace

std::string htmlPage(const ReportSettings& settings, const Tallies& tallies, const PageFacts& facts) {
  // The root of all the sections; it owns them and must live until the expansion is done. Its name
  // does not appear in the page.
  Dictionary page("page");
  set(&page, "BOARD", screenText(settings.bbsName));
  set(&page, "VERSION", facts.run.version);
  // The order of the calls from addHours to addNodes is the order of the figures in the page and
  // in its contents list. The facts and the bulletin have fixed places in the template, whatever
  // the order here.
  addFacts(&page, tallies, facts);
  addScreen(&page, settings, facts);
  addHours(&page, tallies);
  addWeekdays(&page, tallies);
  addWeekdayHours(&page, facts.run.history);
  addSpeeds(&page, settings, tallies, facts);
  addMonths(&page, facts.run.history);
  addNodes(&page, facts.run.history);
  std::string text;
  // Expands from the frozen cache only and reports false when the key and strip mode are not found
  // there. The null pointer says that there is no data for this one expansion.
  if (!pageTemplates().ExpandNoLoad(std::string(kTemplateKey), ctemplate::STRIP_BLANK_LINES, &page, nullptr, &text)) {
    throw std::logic_error("the web page's template does not expand");
  }
  return text;
}

// The whole page is built in memory before the writer is called, so an exception while building it
// leaves the file at path untouched.
void writeHtmlPage(std::string_view path, const ReportSettings& settings, const Tallies& tallies,
                   const PageFacts& facts) {
  writeReportFile(path, htmlPage(settings, tallies, facts));
}

}  // namespace calloscn
