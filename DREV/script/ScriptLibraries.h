#pragma once
// The standard Lua libraries a script state gets: base, table, io, string and math. The file
// functions (dofile, loadfile, io.open, io.lines, io.input, io.output) open engine paths through
// the path resolver; io.popen is removed and neither os nor package is opened, so a script cannot
// start programs or load native code.
struct lua_State;

namespace DREV {

void OpenScriptLibraries(lua_State* L);

}  // namespace DREV
