/*
 * Draws the two full-screen messages that end a run: each clears the console, writes its lines at
 * fixed rows and columns, beeps twice and leaves the cursor below the text.
 */
#include "runctl/stop_screens.h"

namespace calloscn {

void drawConfigPathStopScreen(Console& con, int errorNumber) {
  clearScreen(con);
  moveCursor(con, 10, 25);
  write(con, "*** ERROR IN CALLOSCN.CFG! ***");
  endLine(con);
  moveCursor(con, 11, 25);
  write(con, ">>> PROGRAM ERRORLEVEL:");
  endLine(con);
  // The label's 23 characters from column 25 end at column 47, so the number starts at 48; a
  // longer label would be overwritten.
  moveCursor(con, 11, 48);
  writeNumber(con, errorNumber);
  write(con, "<<<");
  endLine(con);
  moveCursor(con, 13, 11);
  write(con, "ERROR WAS CAUSED BY EITHER INCORRECT INPUT FILE PATHS & OR");
  endLine(con);
  moveCursor(con, 14, 11);
  write(con, "NAME OR OUTPUT FILE PATHS & OR NAMES, RECHECK CALLOSCN.CFG");
  endLine(con);
  beep(con);
  beep(con);
  moveCursor(con, 24, 1);
}

// Takes no error number, because a run ending here exits with status 1.
void drawNodeStopScreen(Console& con) {
  clearScreen(con);
  moveCursor(con, 10, 25);
  write(con, "*** ERROR IN CALLOSCN.CFG! ***");
  endLine(con);
  moveCursor(con, 13, 9);
  write(con, "ERROR CAUSED BY INCORRECT NUMBER OF NODES, EITHER IN ACTUAL LOG");
  endLine(con);
  moveCursor(con, 14, 9);
  write(con, "OR IN CALLOSCN.CFG, PLEASE RAISE NUMBER OF TOTAL NODES IN .CFG!");
  endLine(con);
  beep(con);
  beep(con);
  moveCursor(con, 24, 1);
}

}  // namespace calloscn
