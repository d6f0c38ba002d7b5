#pragma once
// The path settings of a cog: maximum velocity, facing direction, path file and whether the path
// is relative to where the cog starts, with the spline it is given while its path is on. Every
// attached controller is listed for the scene's frame step.
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class PathSpline;

class PathController : public Component {
 public:
  static constexpr float kEaseInEnd = 0.2f;
  static constexpr float kEaseOutStart = 0.8f;

  PathController();
  // Leaves the list and releases its spline.
  ~PathController() override;
  PathController(const PathController&) = delete;
  PathController& operator=(const PathController&) = delete;

  void Serialize(Stream& stream) override;
  // Joins the list and starts with no path: flag off, no spline, the default ease fractions.
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_PATHCONTROLLER); }
  int GetCompID() const override { return COMP_PATHCONTROLLER; }

  void EnablePath() { mPathOn = true; }
  void DisablePath() { mPathOn = false; }
  bool IsPathEnabled() const { return mPathOn; }
  // While the path is on: a new empty spline replaces the one held, which is released.
  void CreateSpline();
  // Appends a point to the spline (nothing without one), which becomes open, and redoes its tangents.
  void AddPathPoint(const Vector3& p);
  void SetRelativePath(bool relative) { RelativePath = relative; }

  PathSpline* GetSpline() const { return mSpline; }
  Component* GetModel() const { return mModel; }
  const Vector3& GetFacing() const { return mFacing; }
  float GetEaseInEnd() const { return mEaseInEnd; }
  float GetEaseOutStart() const { return mEaseOutStart; }
  float GetVelocityFactor() const { return mVelocityFactor; }
  float GetDuration() const { return mDuration; }

  // Every attached controller, in attach order.
  static std::vector<PathController*>& List();

  bool RelativePath = false;
  std::string PathFile;
  float MaxVelocity = 0.0f;
  Vector3 FacingDir;

 private:
  void ReleaseSpline();

  Component* mModel = nullptr;
  PathSpline* mSpline = nullptr;
  bool mPathOn = false;
  float mEaseInEnd = kEaseInEnd;
  float mEaseOutStart = kEaseOutStart;
  Vector3 mFacing;
  float mVelocityFactor = 0.0f;
  float mDuration = 0.0f;
};

class PathControllerFactory : public TypedComponentFactory<PathController> {
 public:
  static PathControllerFactory& Instance();
};

}  // namespace DREV
