#pragma once
// Stands in for the debugger break of the assertion report ("Debug"): a trap signal when a
// debugger is attached (TracerPid in /proc/self/status); without one nothing happens, since an
// untraced trap would kill the process.
namespace plat {

// True when a debugger traces this process.
bool DebuggerAttached();

// Stops in the attached debugger; does nothing without one.
void BreakIntoDebugger();

}  // namespace plat
