#pragma once
// A trigger volume of its own (sphere or box) that follows its cog and keeps the IDs of the
// cogs whose bounds meet it, refreshed at an interval. Traps wait on it; area effects and the
// hand walk it.
#include <cstdint>
#include <set>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/BoundingBox.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class RegionComp : public Component {
 public:
  // The bounds stay out of the quad tree until the region attaches.
  RegionComp();
  // Leaves the region list; the bounds leave the quad tree.
  ~RegionComp() override;
  RegionComp(const RegionComp&) = delete;
  RegionComp& operator=(const RegionComp&) = delete;

  void Serialize(Stream& stream) override;
  // Files the bounds (a box turned to the cog's orientation) and joins the region list.
  void OnAttach() override;
  std::string GetTypeName() const override { return "RegionComp"; }
  int GetCompID() const override { return COMP_REGIONCOMP; }

  // Moves the bounds to the cog (when they follow it) and re-files them.
  void Place();
  // Advances the timer and, when an interval is due, refreshes the inside set.
  void Refresh(float elapsed);

  // The cogs inside at the last refresh, ascending; the region's own cog is never listed.
  const std::set<uint32_t>& GetInside() const { return mInside; }
  bool IsInside(uint32_t cogID) const { return mInside.count(cogID) != 0; }
  const Positional& GetBounds() const { return mBounds; }
  Positional& GetBounds() { return mBounds; }
  float GetTimer() const { return mTimer; }
  void SetTimer(float t) { mTimer = t; }
  // The box and radius as serialized, before any turn.
  const BoundingBox& GetBaseBox() const { return mBaseBox; }
  void SetBaseBox(const BoundingBox& box) { mBaseBox = box; }
  void SetBaseRadius(float r) { mBaseRadius = r; }

  float UpdateFrequency = 0;
  // Not set by the original constructor; a file that leaves it out keeps every cog.
  bool IgnoreNonPhysicalObjects = false;
  bool autoUpdatePosition = true;
  Vector3 OffsetPosition;

 private:
  // The bounds box from the base box turned by q; the radius holds the whole box.
  void TurnBox(const Quat& q);

  float mTimer = 0;
  Positional mBounds;
  std::set<uint32_t> mInside;
  Quat mLastOrientation;
  BoundingBox mBaseBox;
  float mBaseRadius = 0;
  bool mAttached = false;
};

class RegionCompFactory : public TypedComponentFactory<RegionComp> {
 public:
  static RegionCompFactory& Instance();
};

}  // namespace DREV
