/*
 * Holds a cog's path settings and the spline built for it point by point. The calls must come in
 * order: EnablePath, CreateSpline, then AddPathPoint, because each of the last two does nothing
 * without the step before it. Attaching again drops the spline and switches the path off.
 */
#include "graphics/scene/PathController.h"

#include <algorithm>

#include "DREV/cog/Cog.h"
#include "DREV/stream/Serialization.h"
#include "graphics/scene/PathSpline.h"

namespace DREV {

PathController::PathController() = default;

PathController::~PathController() {
  // A controller attached twice is listed twice; no entry may outlive it.
  auto& l = List();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  ReleaseSpline();
}

std::vector<PathController*>& PathController::List() {
  static std::vector<PathController*> controllers;
  return controllers;
}

void PathController::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "MaxVelocity", MaxVelocity);
  SerializeField(s, "FacingDir", FacingDir);
  SerializeLeaf(s, "PathFile", PathFile);
  SerializeLeaf(s, "RelativePath", RelativePath);
}

void PathController::OnAttach() {
  List().push_back(this);
  mDuration = 0.0f;
  ReleaseSpline();
  // Model and facing are taken at attach time; a later change to FacingDir does not reach mFacing
  // until the next attach.
  mModel = mOwner ? mOwner->GetComponent(COMP_MODEL) : nullptr;
  mFacing = FacingDir;
  mPathOn = false;
  mEaseInEnd = kEaseInEnd;
  mEaseOutStart = kEaseOutStart;
  // No journey has a duration yet: the factor stays 0 until one does.
  mVelocityFactor = mDuration > 0.0f ? MaxVelocity / mDuration : 0.0f;
}

void PathController::ReleaseSpline() {
  if (mSpline) mSpline->Release();
  // Cleared so that a second call releases nothing.
  mSpline = nullptr;
}

void PathController::CreateSpline() {
  // With the path off, the spline already held stays in place.
  if (!mPathOn) return;
  ReleaseSpline();
  mSpline = new PathSpline();
}

void PathController::AddPathPoint(const Vector3& p) {
  if (!mSpline) return;
  mSpline->AddPoint(p);
  // The path is marked open before the tangents are computed, so they are worked out for an open
  // path.
  mSpline->SetClosed(false);
  mSpline->ComputeTangents();
}

PathControllerFactory& PathControllerFactory::Instance() {
  static PathControllerFactory f;
  return f;
}

}  // namespace DREV
