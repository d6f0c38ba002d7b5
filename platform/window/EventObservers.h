#pragma once
// Lets other platform layers read the same SDL event stream the window pump drains (the input
// layer builds its key and mouse state from it). Observers run on the pumping thread, in the
// order they were added, each seeing every event before the window handles it.
#include <functional>

#include "platform/window/WindowHandle.h"

namespace plat {

using EventObserver = std::function<void(const SDL_Event&)>;

// Adds an observer; the id (above 0) removes it again.
int AddEventObserver(EventObserver observer);

// Removes an observer; an unknown id does nothing. An observer may remove itself while called.
void RemoveEventObserver(int id);

// Hands one event to every observer.
void NotifyEventObservers(const SDL_Event& event);

}  // namespace plat
