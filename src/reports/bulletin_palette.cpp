/*
 * Builds each palette by value from empty defaults, setting only what that bulletin needs.
 */
#include "reports/bulletin_palette.h"

#include "reports/bulletin_texts.h"

namespace calloscn {

BulletinPalette plainPalette() {
  BulletinPalette palette;
  palette.block = bulletin_texts::kShadedBlock;
  return palette;
}

BulletinPalette colourPalette(const CodeStrings& codes) {
  BulletinPalette palette;
  // Order matters: element 0 must hold role 1's string, because colour() subtracts one.
  palette.colours = codes.colourStrings;
  palette.reset = codes.colourReset;
  palette.block = bulletin_texts::kSolidBlock;
  return palette;
}

}  // namespace calloscn
