#pragma once
// The two stop screens that StopRun and the dispatched run errors lead to.

#include "console/console.h"

namespace calloscn {

// "*** ERROR IN CALLOSCN.CFG! ***" with the error number on row 11.
void drawConfigPathStopScreen(Console& con, int errorNumber);
// "*** ERROR IN CALLOSCN.CFG! ***" with the node message; row 11 empty.
void drawNodeStopScreen(Console& con);

}  // namespace calloscn
