#pragma once
// The native window as the rest of the program holds it: an SDL window, named here without
// bringing in SDL, so engine code can pass it on to the graphics and input layers.
struct SDL_Window;
union SDL_Event;

namespace plat {

using WindowHandle = SDL_Window*;

}  // namespace plat
