#pragma once
// Bases of the game's stateless strategy objects: per Zorblin kind, per path key and per trap
// kind. One instance per class serves every Zorblin or trap; the kinds add their operations.
namespace DREV {

class ZorblinBehavior {
 public:
  virtual ~ZorblinBehavior() = default;
};

class ZorblinPathBehavior {
 public:
  virtual ~ZorblinPathBehavior() = default;
};

class TrapBehavior {
 public:
  virtual ~TrapBehavior() = default;
};

}  // namespace DREV
