#include "runctl/config.h"

#include "textio/item_reader.h"
#include "textio/stop_run.h"

namespace calloscn {

Settings loadSettings() {
  ItemReader file;
  file.open(kConfigFileName);
  Settings s;
  s.bbsName = file.readText();
  s.callerLogPath = file.readText();
  s.nodeCount = file.readInteger();
  s.plainBulletinPath = file.readText();
  s.colourBulletinPath = file.readText();
  s.leadInChoice = file.readInteger();
  s.closingChoice = file.readInteger();
  for (float& rate : s.baudRates) rate = file.readSingle();
  for (std::int16_t& choice : s.colourChoices) choice = file.readInteger();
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
  return std::string{kEsc, '['} + std::string(kColourCodes[number - 1]);
}
}  // namespace

CodeStrings deriveCodeStrings(const Settings& s) {
  static const std::string kLeadIns[4] = {std::string("\x02\x03", 2), std::string("\x0c\x03", 2),
                                          std::string("\x0c\x02\x03", 3), std::string("\x10\x0c\x03", 3)};
  if (s.leadInChoice > 5) throw StopRun{StopScreen::configPath};
  CodeStrings codes;
  if (s.leadInChoice >= 1 && s.leadInChoice <= 4) codes.leadInCodes = kLeadIns[s.leadInChoice - 1];

  if (s.closingChoice > 1) throw StopRun{StopScreen::configPath};
  if (s.closingChoice == 1) codes.closingCodes = std::string("\x10", 1);

  codes.colourReset = colourSequence(1);
  for (std::size_t n = 0; n < s.colourChoices.size(); ++n) {
    const int choice = s.colourChoices[n];
    if (choice >= 1 && choice <= 14) codes.colourStrings[n] = colourSequence(choice);
  }
  return codes;
}

}  // namespace calloscn
