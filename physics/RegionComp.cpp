/*
 * Keeps a bounding volume in step with its cog and collects the IDs of the cogs the quad tree
 * finds meeting it. The base box and radius hold the serialized shape, while mBounds holds the
 * placed and turned one that the tree sees. OnAttach files the bounds and joins the physics drev's
 * region list. After that Place moves the bounds and Refresh queries them, so a refresh sees the
 * position of the last Place.
 */
#include "physics/RegionComp.h"

#include <cmath>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/QTree.h"
#include "DREV/math/Random.h"
#include "DREV/stream/Serialization.h"
#include "physics/PhysicsDrev.h"

namespace DREV {

RegionCompFactory& RegionCompFactory::Instance() {
  static RegionCompFactory factory;
  return factory;
}

RegionComp::RegionComp() {
  mBounds.SkipVisibility = true;
  if (QTree* tree = QTree::Instance()) tree->Remove(mBounds);
}

RegionComp::~RegionComp() {
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Regions().Remove(this);
}

void RegionComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "UpdateFrequency", UpdateFrequency);
  SerializeLeaf(s, "autoUpdatePosition", autoUpdatePosition);
  SerializeLeaf(s, "IgnoreNonPhysicalObjects", IgnoreNonPhysicalObjects);
  SerializeEnumUInt(s, "BoundingType", "BoundingType", mBounds.BoundingType);
  SerializeLeaf(s, "SphereRad", mBaseRadius);
  SerializeField(s, "IntialPosition", mBounds.Position);
  SerializeField(s, "OffsetPosition", OffsetPosition);
  SerializeField(s, "MinBoxExtents", mBaseBox.min);
  SerializeField(s, "MaxBoxExtents", mBaseBox.max);
  // Once attached, mBounds holds the turned box, so a later read changes the base values without
  // overwriting it.
  if (!s.IsWriting() && !mAttached) {
    mBounds.SetRadius(mBaseRadius);
    mBounds.SetLocalBox(mBaseBox);
  }
}

void RegionComp::TurnBox(const Quat& q) {
  BoundingBox box = mBaseBox;
  box.Rotate(q);
  mBounds.SetLocalBox(box);
  mBounds.SetRadius(box.GetSize().Length());
}

void RegionComp::OnAttach() {
  mAttached = true;
  mBounds.Attach(mOwner);
  mBounds.SkipVisibility = true;
  // Place compares against this orientation, so a cog that has not turned since attaching needs no
  // second TurnBox.
  mLastOrientation = mPositional ? mPositional->Orientation : Quat{};
  if (mBounds.BoundingType == 1) {
    TurnBox(mLastOrientation);
  } else {
    mBounds.SetRadius(mBaseRadius);
  }
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Regions().Add(this);
  mBounds.UpdateTree();
}

void RegionComp::Place() {
  if (!autoUpdatePosition || !mPositional) return;
  const Quat& q = mPositional->Orientation;
  // The offset is in the cog's frame and swings round with it.
  mBounds.Position = mPositional->Position + Quat::RotateVector(q, OffsetPosition);
  if (mBounds.BoundingType == 1 && !(q == mLastOrientation)) {
    // Turned from the base box each time, so repeated turns never grow it.
    TurnBox(q);
    mLastOrientation = q;
  }
  mBounds.UpdateTree();
}

void RegionComp::Refresh(float elapsed) {
  mTimer += elapsed;
  if (mTimer < UpdateFrequency) return;
  // With an interval of 4 the timer restarts between -1 and 0, so the next refresh needs 4 to 5 of
  // elapsed time. An interval of 0 leaves the timer at zero and draws no random number.
  mTimer = -0.25f * UpdateFrequency;
  // Regions refreshing on the same turn drift apart by up to a quarter interval.
  if (mTimer != 0) mTimer += RandFloat(0.0f, 1.0f) * std::fabs(mTimer);

  std::vector<Positional*> results;
  if (QTree* tree = QTree::Instance()) results = tree->FindIntersecting(mBounds);
  auto dropFirst = [&](const Positional* which) {
    for (size_t i = 0; i < results.size(); ++i) {
      if (results[i] == which) {
        results.erase(results.begin() + long(i));
        return;
      }
    }
  };
  // mBounds is attached to the same cog as mPositional, so the query can return that cog twice;
  // both entries must go or the region would list its own cog.
  dropFirst(mPositional);
  dropFirst(&mBounds);
  mInside.clear();
  for (Positional* p : results) {
    Cog* cog = p->GetOwner();
    if (!cog) continue;
    if (IgnoreNonPhysicalObjects && !cog->GetComponent(COMP_PHYSICSCOMP)) continue;
    // A cog reached through several positionals is stored once.
    mInside.insert(cog->GetID());
  }
}

}  // namespace DREV
