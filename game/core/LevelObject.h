#pragma once
// What a placed object's game component tells the level save: the archetype name its record
// is written under and the scale it keeps. Zorblins, traps, walls and doodads implement it.
#include <string>

namespace DREV {

class LevelObject {
 public:
  virtual ~LevelObject() = default;
  virtual std::string GetLevelObjName() const = 0;
  virtual float GetLevelScale() const { return 1.0f; }
};

}  // namespace DREV
