#pragma once
// The request to end the run on one of the two stop screens. A check that
// finds a value it cannot accept (a code choice, a date, a node number)
// throws StopRun where it stands; the run sequence alone draws the screen,
// so the checks need to know nothing of the console.

namespace calloscn {

enum class StopScreen {
  configPath,  // "*** ERROR IN CALLOSCN.CFG! ***" with the error number
  node,        // the same heading with the node message
};

struct StopRun {
  StopScreen screen;
};

}  // namespace calloscn
