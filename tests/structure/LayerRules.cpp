#include "LayerRules.h"

#include <map>

namespace layers {

namespace {

// Modules, lowest first.
const std::map<std::string, int> kModules = {
    {"platform", 0}, {"DREV", 1}, {"input", 2}, {"network", 2}, {"graphics", 3}, {"physics", 4},
    {"audio", 4},    {"gui", 4},  {"game", 5},  {"tools", 5},   {"app", 6},
};

// Areas inside a module, lowest first; a module's top folder holds its drev, above its areas.
const std::map<std::string, std::map<std::string, int>> kAreas = {
    {"platform", {{"sys", 0}, {"window", 1}, {"gfx", 2}, {"input", 2}, {"sound", 2}, {"net", 2}}},
    {"DREV",
     {{"base", 0},
      {"math", 1},
      {"stream", 2},
      {"call", 2},
      {"console", 3},
      {"cog", 4},
      {"asset", 4},
      {"script", 5},
      {"engine", 6}}},
    {"network", {{"message", 0}, {"socket", 1}, {"", 2}, {"session", 3}}},
    {"graphics",
     {{"render", 0},
      {"scene", 1},
      {"model", 2},
      {"overlay", 3},
      {"terrain", 4},
      {"particles", 4},
      {"effects", 5},
      {"", 6}}},
    // Traps act on Zorblins; the player's hand and placer on both; the HUD and menus show all.
    // Zorblins reach the hand only through game/core's interfaces.
    {"game",
     {{"core", 0}, {"tiles", 1}, {"camera", 2}, {"zorblins", 3}, {"traps", 4}, {"player", 5}, {"hud", 6}, {"", 7}}},
};

int AreaRank(const Place& p) {
  auto m = kAreas.find(p.module);
  if (m == kAreas.end()) return 0;
  auto a = m->second.find(p.area);
  return a == m->second.end() ? -1 : a->second;
}

}  // namespace

std::optional<Place> PlaceOf(const std::string& path) {
  size_t slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Place p{path.substr(0, slash), ""};
  if (!kModules.count(p.module)) return std::nullopt;
  size_t next = path.find('/', slash + 1);
  if (next != std::string::npos && kAreas.count(p.module)) p.area = path.substr(slash + 1, next - slash - 1);
  return p;
}

bool MayInclude(const Place& from, const Place& to) {
  if (from.module != to.module) return kModules.at(to.module) < kModules.at(from.module);
  if (from.area == to.area) return true;
  int a = AreaRank(from), b = AreaRank(to);
  return a >= 0 && b >= 0 && b < a;
}

}  // namespace layers
