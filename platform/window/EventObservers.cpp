// The list of raw SDL event observers; used on the pumping (main) thread only.
#include "platform/window/EventObservers.h"

#include <memory>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct Entry {
  int id;
  std::shared_ptr<EventObserver> fn;
};

std::vector<Entry>& Observers() {
  static std::vector<Entry> observers;
  return observers;
}

int gNextId = 1;

}  // namespace

int AddEventObserver(EventObserver observer) {
  int id = gNextId++;
  Observers().push_back({id, std::make_shared<EventObserver>(std::move(observer))});
  return id;
}

void RemoveEventObserver(int id) {
  auto& list = Observers();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id) {
      list.erase(it);
      return;
    }
  }
}

void NotifyEventObservers(const SDL_Event& event) {
  // Over a copy, so observers may add or remove observers; one removed meanwhile is skipped.
  std::vector<Entry> snapshot = Observers();
  for (const Entry& e : snapshot) {
    bool live = false;
    for (const Entry& cur : Observers()) {
      if (cur.id == e.id) {
        live = true;
        break;
      }
    }
    if (live && *e.fn) (*e.fn)(event);
  }
}

}  // namespace plat
