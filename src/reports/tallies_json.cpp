#include "reports/tallies_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include <nlohmann/json.hpp>

#include "text/cp437.h"
#include "text/utf8.h"
#include "reports/history_json.h"
#include "reports/report_file.h"

// The file serves the operator's own tools (web pages, graphs, monthly
// sums), which would otherwise have to pick the numbers out of the
// bulletins or the statistics log. It is UTF-8 with LF line ends, printed
// with a two-space indent, and its members always come in the same order,
// so that it reads well and two runs can be compared line by line.

namespace calloscn {

std::string JsonDate::text() const {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

namespace {

// Members keep the order they are added in, which is the documented order.
using Json = nlohmann::ordered_json;

// Every text (the board's name, a skipped entry's line) is turned from
// code page 437 into UTF-8. Bytes below 0x80 are the same character in code
// page 437 and in UTF-8, and are kept as the ASCII characters they are (the
// control characters escaped as JSON writes them).
// The glyphs a PC console draws for the control bytes are not taken: a tool
// reading the name wants the byte that is there, and a blank for 0x00 would
// lose it. From 0x80 on, the code-page-437 character.
std::string utf8Text(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += cp437Utf8(byte);
    }
  }
  return text;
}

// A file's or a member's name: as it is when it is UTF-8, as a name on
// Linux usually is, else read as code page 437, as an old archive's or a
// configured path's bytes are.
std::string nameText(std::string_view name) { return utf8CodePoints(name) ? std::string(name) : utf8Text(name); }

Json dateValue(const std::optional<JsonDate>& date) {
  if (!date) return nullptr;
  return date->text();
}

// A single's exact value. A whole rate is written as a whole number, as the
// operator configured it (115200, not 115200.0); every single with a
// fraction is exact as a double, which the library writes in the shortest
// form that reads back as that value.
Json rateValue(float rate) {
  constexpr float kInt64Limit = 9223372036854775808.0f;  // 2^63
  if (std::trunc(rate) == rate && std::fabs(rate) < kInt64Limit) return static_cast<std::int64_t>(rate);
  return static_cast<double>(rate);
}

Json countArray(const auto& counts) {
  Json array = Json::array();
  for (std::int64_t count : counts) array.push_back(count);
  return array;
}

}  // namespace

std::string talliesJson(const ReportSettings& settings, const Tallies& tallies, const RunFacts& facts) {
  Json json;
  json["format"] = kTalliesJsonFormat;
  json["version"] = facts.version;
  json["board"] = utf8Text(settings.bbsName);
  if (facts.window) {
    json["window"] = {{"since", dateValue(facts.window->since)}, {"until", dateValue(facts.window->until)}};
  } else {
    json["window"] = nullptr;
  }
  json["first_date"] = dateValue(facts.firstDate);
  json["last_date"] = dateValue(facts.lastDate);
  json["entries"] = {
      {"read", facts.entriesRead},
      {"counted_by_hour", std::accumulate(tallies.callsByHour.begin(), tallies.callsByHour.end(), std::int64_t{0})},
      {"accepted", tallies.acceptedCalls},
      {"outside_window", facts.outsideWindow},
      {"left_out_as_bad", facts.leftOutAsBad},
  };
  json["calls_by_hour"] = countArray(tallies.callsByHour);
  json["calls_by_weekday"] = countArray(tallies.callsByDay);

  // An unused slot (rate 0) never counts a call, so it is left out; the
  // others keep their slot numbers, as in CALLOSCN.CFG.
  Json slots = Json::array();
  for (std::size_t slot = 0; slot < settings.baudRates.size(); ++slot) {
    if (settings.baudRates[slot] == 0.0f) continue;
    slots.push_back({{"slot", slot + 1}, {"rate", rateValue(settings.baudRates[slot])},
                     {"calls", tallies.callsByBaud[slot]}});
  }
  json["calls_by_slot"] = std::move(slots);

  // The speeds seen by calls, most first, equal counts by rate, lowest first.
  std::vector<JsonSpeedSeen> speeds = facts.speedsSeen;
  std::stable_sort(speeds.begin(), speeds.end(), [](const JsonSpeedSeen& a, const JsonSpeedSeen& b) {
    if (a.calls != b.calls) return a.calls > b.calls;
    return a.rate < b.rate;
  });
  Json seen = Json::array();
  for (const JsonSpeedSeen& speed : speeds) seen.push_back({{"rate", rateValue(speed.rate)}, {"calls", speed.calls}});
  json["speeds_seen"] = std::move(seen);

  // Each entry left out, "cut" only where its text stops before its line
  // does; after the list, how many were left out in all, for a list that
  // stopped at its limit.
  Json skipped = Json::array();
  for (const JsonSkippedEntry& entry : facts.skipped) {
    Json item = Json::object();
    if (entry.file) {
      item["file"] = nameText(*entry.file);
      if (!entry.member.empty()) item["member"] = nameText(entry.member);
    }
    item["line"] = entry.line;
    item["reason"] = entry.reason;
    item["text"] = utf8Text(entry.text);
    if (entry.cut) item["cut"] = true;
    skipped.push_back(std::move(item));
  }
  json["skipped"] = std::move(skipped);
  json["skipped_total"] = facts.leftOutAsBad;

  // Every text is UTF-8 by now; a name that would not be is written with
  // U+FFFD rather than not at all. The history's members follow, then the
  // logs, each at the indent of a member: as a value of its own the logs
  // are printed a level further in.
  constexpr auto kReplace = Json::error_handler_t::replace;
  std::string text = json.dump(2, ' ', false, kReplace);
  text.resize(text.size() - 2);  // the object's closing "\n}"
  appendHistoryMembers(text, facts.history);
  if (facts.logs) {
    Json logs = Json::array();
    for (const JsonLog& log : *facts.logs) {
      Json item = {{"file", nameText(log.file)}};
      if (!log.member.empty()) item["member"] = nameText(log.member);
      item["entries_read"] = log.entriesRead;
      if (log.archiveNotOpened) item["archive_not_opened"] = true;
      logs.push_back(std::move(item));
    }
    text += ",\n  \"logs\": ";
    for (const char c : logs.dump(2, ' ', false, kReplace)) {
      text += c;
      if (c == '\n') text += "  ";
    }
  }
  text += "\n}\n";
  return text;
}

void writeTalliesJson(std::string_view path, const ReportSettings& settings, const Tallies& tallies,
                      const RunFacts& facts) {
  writeReportFile(path, talliesJson(settings, tallies, facts));
}

}  // namespace calloscn
