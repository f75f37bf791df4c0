#pragma once
// The request to end the run on the configuration-and-path stop screen: a
// code choice of CALLOSCN.CFG that the bulletins cannot be made with.

namespace calloscn {

// The check throws it where it stands; the run sequence alone draws the
// screen. (An entry of the caller log that stops the run is an EntryStop,
// which run control maps to its screen in the same place.)
struct StopRun {};

}  // namespace calloscn
