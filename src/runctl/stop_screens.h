#pragma once
// The two stop screens, and the request to enter one directly. A check that
// finds a value it cannot accept (a code choice, a date, a node number)
// throws StopRun; the run sequence draws the screen.

#include "textio/console.h"

namespace calloscn {

enum class StopScreen { configPath, node };

struct StopRun {
  StopScreen screen;
};

// The run ends after a stop screen with this exit status.
struct RunEnded {
  int status;
};

// "*** ERROR IN CALLOSCN.CFG! ***" with the error number on row 11.
void drawConfigPathStopScreen(Console& con, int errorNumber);
// "*** ERROR IN CALLOSCN.CFG! ***" with the node message; row 11 empty.
void drawNodeStopScreen(Console& con);

}  // namespace calloscn
