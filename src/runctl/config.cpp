/*
 * Loads the configuration by position and turns its numeric choices into the byte strings sent to
 * a caller's screen. loadSettings stores values without judging them; deriveCodeStrings judges
 * them afterwards and may stop the run. The order of the reads is the file format, so moving one
 * shifts the meaning of the items after it.
 */
#include "runctl/config.h"

#include "text/item_reader.h"
#include "system/run_error.h"
#include "runctl/stop_run.h"

namespace calloscn {

Settings loadSettings(ConfigReading* reading) {
  ConfigReading unused;
  ConfigReading& at = reading != nullptr ? *reading : unused;
  // Clears what an earlier load left, so that a failure to open is seen as item 0.
  at = ConfigReading{};
  ItemReader file;
  file.open(kConfigFileName);
  // Each read names its item first; a number item whose value cannot be
  // taken leaves its text behind.
  auto text = [&] {
    // Counted before the read, so that when the read throws, item names the one that failed.
    ++at.item;
    return file.readText();
  };
  auto number = [&](auto read) {
    ++at.item;
    try {
      return read();
    } catch (const RunError& error) {
      if (error.number == kOverflow || error.number == kTypeMismatch) at.numberText = file.lastNumberItem();
      throw;
    }
  };
  auto integer = [&] { return number([&] { return file.readInteger(); }); };
  auto single = [&] { return number([&] { return file.readSingle(); }); };
  Settings s;
  s.bbsName = text();
  s.callerLogPath = text();
  s.nodeCount = integer();
  s.plainBulletinPath = text();
  s.colourBulletinPath = text();
  s.leadInChoice = integer();
  s.closingChoice = integer();
  // Items 8 ... 15 are the rates and 16 ... 24 the colours.
  for (float& rate : s.baudRates) rate = single();
  for (std::int16_t& choice : s.colourChoices) choice = integer();
  s.configFile = file.identity();
  file.close();
  return s;
}

namespace {
constexpr const char kEsc = '\x1b';
// The select-graphic-rendition codes of colour numbers 1 ... 14.
constexpr std::string_view kColourCodes[14] = {"0;37m", "1;37m", "0;34m", "1;34m", "0;31m", "1;31m", "0;32m",
                                               "1;32m", "0;33m", "1;33m", "0;36m", "1;36m", "0;35m", "1;35m"};
std::string colourSequence(int number) {
  // The number must be 1 ... 14, which callers check, as it indexes the table directly; 3 gives
  // ESC [0;34m.
  return std::string{kEsc, '['} + std::string(kColourCodes[number - 1]);
}
}  // namespace

CodeStrings deriveCodeStrings(const Settings& s) {
  static const std::string kLeadIns[4] = {std::string("\x02\x03", 2), std::string("\x0c\x03", 2),
                                          std::string("\x0c\x02\x03", 3), std::string("\x10\x0c\x03", 3)};
  // Only values above 5 stop the run; 5, 0 and negative ones pass and set no lead-in codes.
  if (s.leadInChoice > 5) throw StopRun{};
  CodeStrings codes;
  if (s.leadInChoice >= 1 && s.leadInChoice <= 4) codes.leadInCodes = kLeadIns[s.leadInChoice - 1];

  if (s.closingChoice > 1) throw StopRun{};
  if (s.closingChoice == 1) codes.closingCodes = std::string("\x10", 1);

  codes.colourReset = colourSequence(1);
  for (std::size_t n = 0; n < s.colourChoices.size(); ++n) {
    const int choice = s.colourChoices[n];
    // A choice outside the table does not stop the run; its colour string is just not set.
    if (choice >= 1 && choice <= 14) codes.colourStrings[n] = colourSequence(choice);
  }
  return codes;
}

}  // namespace calloscn
