#pragma once
// The view of the scene from its cog: view and projection matrices, their inverses, six
// culling planes and the visibility tests. The most recently attached camera is active.
#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class Camera : public Component {
 public:
  enum PlaneIndex { PLANE_LEFT, PLANE_RIGHT, PLANE_BOTTOM, PLANE_TOP, PLANE_FAR, PLANE_NEAR };

  Camera();
  ~Camera() override;  // the drev loses its active camera when it was this one
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_CAMERA); }
  int GetCompID() const override { return COMP_CAMERA; }

  void MakeActive();
  // Eye, look and up from the Positional, then the matrices and the frustum. An orientation
  // that gives no right direction (a zero up vector) keeps the previous view.
  void Update();
  void UpdateMatrices();
  void UpdateFrustum();

  void SetProjection(float fov, float aspect, float nearPlane, float farPlane);
  void SetNearPlane(float v) { NearPlane = v; }
  void SetFarPlane(float v) { FarPlane = v; }
  void SetFOV(float v) { FOV = v; }
  void SetZoomLevel(float v) { ZoomLevel = v; }
  // width / height; a size that is not positive keeps the ratio.
  void SetAspectRatio(float width, float height);
  void SetView(const Vector3& eye, const Vector3& look, const Vector3& up);
  Vector3 GetPosition() const { return mEye; }
  Vector3 GetLookDirection() const { return mLook; }
  Vector3 GetUpVector() const { return UpVector; }
  Vector3 GetRightVector() const;

  bool IsSphereCulled(float x, float y, float z, float radius) const;
  bool IsBoxCulled(const Vector3& center, const Vector3& halfExtents) const;
  // The pick ray through a pixel, always of the active camera.
  bool GetPickRay(int x, int y, Ray& ray) const;

  const Matrix4& GetView() const { return mView; }
  const Matrix4& GetProjection() const { return mProjection; }
  const Matrix4& GetBillboard() const { return mBillboard; }
  const Matrix4& GetInverseView() const { return mInverseView; }
  const Plane* GetPlanes() const { return mPlanes; }
  bool IsActive() const { return mActive; }
  void SetActiveFlag(bool active) { mActive = active; }
  Vector3 GetUp() const { return mUp; }
  Vector3 GetRight() const { return mRight; }

  Vector3 UpVector;
  float NearPlane = 1.0f;
  float FarPlane = 1000.0f;
  float AspectRatio = 4.0f / 3.0f;
  float FOV = 0.7853982f;
  float ZoomLevel = 0;

 private:
  Matrix4 mView;
  Matrix4 mProjection;
  Matrix4 mBillboard;
  Matrix4 mInverseView;
  bool mActive = false;
  bool mReportedUp = false;  // a missing up vector is logged once
  Plane mPlanes[6];
  Vector3 mLook, mLeft, mRight, mEye, mUp;
  float mNearLeft = 0, mNearRight = 0, mNearTop = 0, mNearBottom = 0;
};

class CameraFactory : public TypedComponentFactory<Camera> {
 public:
  static CameraFactory& Instance();
};

}  // namespace DREV
