/*
 * Turns the pose of a cog into the matrices used for drawing and the planes used for culling.
 * Update reads the Positional, builds a right, up and look basis, then calls UpdateMatrices and
 * UpdateFrustum, which work from that stored basis. The projection setters and SetView only store
 * values, so matrices and planes stay as they were until the next update. The render context keeps
 * a plain pointer to the active camera, which the destructor clears if it is this one.
 */
#include "graphics/scene/Camera.h"

#include <cmath>

#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/Serialization.h"
#include "graphics/render/RenderContext.h"
#include "graphics/scene/Frustum.h"

namespace DREV {

namespace {
Vector3 Unit(const Vector3& v) { return v.NormalizedOrZero(); }
}  // namespace

CameraFactory& CameraFactory::Instance() {
  static CameraFactory f;
  return f;
}

Camera::Camera() = default;

Camera::~Camera() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetActiveCamera() == this) g->SetActiveCamera(nullptr);
}

void Camera::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeField(s, "UpVector", UpVector);
  SerializeLeaf(s, "NearPlane", NearPlane);
  SerializeLeaf(s, "FarPlane", FarPlane);
  SerializeLeaf(s, "AspectRatio", AspectRatio);
  SerializeLeaf(s, "FOV", FOV);
  SerializeLeaf(s, "ZoomLevel", ZoomLevel);
}

void Camera::OnAttach() {
  // Only the matrices are built here; the culling planes wait for the first Update.
  UpdateMatrices();
  MakeActive();
}

void Camera::MakeActive() {
  if (RenderContext* g = RenderContext::Current()) g->SetActiveCamera(this);
  mActive = true;
}

void Camera::Update() {
  // A camera made without its file has no up vector: no view could be built from it.
  if (!std::isfinite(UpVector.x) || !std::isfinite(UpVector.y) || !std::isfinite(UpVector.z) || UpVector.IsNearZero()) {
    if (!mReportedUp) Console::Instance().Log("Camera: no up vector; the world's up (0, 1, 0) is used", LOG_ERROR);
    mReportedUp = true;
    UpVector = Vector3{0, 1, 0};
  }
  // Without a Positional the stored eye stays and the camera looks along ForwardAxis, whatever
  // look direction SetView was given.
  Vector3 eye = mEye;
  Quat q = IdentityQuat;
  if (mPositional) {
    eye = mPositional->Position;
    q = mPositional->Orientation;
  }
  Vector3 look = Quat::RotateVector(q, ForwardAxis);
  Vector3 up0 = Quat::RotateVector(q, UpVector);
  // Left-handed order: up (0, 1, 0) crossed with look (0, 0, 1) gives right (1, 0, 0). Up parallel
  // to look gives zero, which the next line catches before any member of the view has changed.
  Vector3 right = Unit(Cross(up0, look));
  if (right.IsNearZero()) return;  // no basis: the last good view stands
  mEye = eye;
  mLook = look;
  mRight = right;
  mLeft = -right;
  // Up is derived again from look and right, so the basis stays square even when UpVector leans
  // towards the look direction.
  mUp = Unit(Cross(look, right));
  UpdateMatrices();
  UpdateFrustum();
}

void Camera::UpdateMatrices() {
  // Vectors are rows: the axes fill the columns and the last row moves the eye to the origin. With
  // the eye at (0, 0, -10) looking along +z, m[3][2] is 10, so the world origin lies at depth 10.
  Matrix4& v = mView;
  v.m[0][0] = mRight.x, v.m[0][1] = mUp.x, v.m[0][2] = mLook.x, v.m[0][3] = 0;
  v.m[1][0] = mRight.y, v.m[1][1] = mUp.y, v.m[1][2] = mLook.y, v.m[1][3] = 0;
  v.m[2][0] = mRight.z, v.m[2][1] = mUp.z, v.m[2][2] = mLook.z, v.m[2][3] = 0;
  v.m[3][0] = -Dot(mRight, mEye), v.m[3][1] = -Dot(mUp, mEye), v.m[3][2] = -Dot(mLook, mEye), v.m[3][3] = 1;
  if (!mView.Inverse(mInverseView)) mInverseView = Matrix4{};
  // The inverse view without its translation turns a quad to face the camera without moving it.
  mBillboard = mInverseView;
  mBillboard.m[3][0] = mBillboard.m[3][1] = mBillboard.m[3][2] = 0;
  mProjection = Matrix4::PerspectiveFovLH(FOV, AspectRatio, NearPlane, FarPlane);
}

void Camera::UpdateFrustum() {
  // FOV is the full vertical angle in radians. The defaults give t of about 0.414, so at near
  // distance 1 the top is 0.414 and the right edge 0.552.
  float t = std::tan(FOV * 0.5f);
  mNearTop = t * NearPlane;
  mNearBottom = -mNearTop;
  mNearRight = mNearTop * AspectRatio;
  mNearLeft = -mNearRight;
  UpVector = Unit(UpVector);
  mLook = Unit(mLook);
  mRight = Unit(mRight);
  // Side planes from the half-angle tangents, whatever the near distance.
  float h = t * AspectRatio, v = t;
  // Cosine and sine of each half angle come from its tangent, so the side normals have unit length
  // as long as the basis vectors do. They point into the view.
  float ch = 1 / std::sqrt(h * h + 1), sh = h * ch;
  float cv = 1 / std::sqrt(v * v + 1), sv = v * cv;
  auto set = [&](int i, const Vector3& n, float d) { mPlanes[i] = Plane{n.x, n.y, n.z, d}; };
  Vector3 n = ch * mRight + sh * mLook;
  set(PLANE_LEFT, n, -Dot(n, mEye));
  n = -ch * mRight + sh * mLook;
  set(PLANE_RIGHT, n, -Dot(n, mEye));
  n = cv * mUp + sv * mLook;
  set(PLANE_BOTTOM, n, -Dot(n, mEye));
  n = -cv * mUp + sv * mLook;
  set(PLANE_TOP, n, -Dot(n, mEye));
  // Near and far are measured from the eye along the look direction. With eyeDepth 5, near 1 and
  // far 1000, depths between 6 and 1005 are inside.
  float eyeDepth = Dot(mLook, mEye);
  set(PLANE_FAR, -mLook, eyeDepth + FarPlane);
  set(PLANE_NEAR, mLook, -(eyeDepth + NearPlane));
}

void Camera::SetProjection(float fov, float aspect, float nearPlane, float farPlane) {
  FOV = fov;
  AspectRatio = aspect;
  NearPlane = nearPlane;
  FarPlane = farPlane;
}

void Camera::SetAspectRatio(float width, float height) {
  // A zero height would make the ratio infinite and collapse the projection; the drev passes
  // its back-buffer size every frame, so an empty size keeps the last ratio without a word.
  if (!(width > 0 && height > 0)) return;
  AspectRatio = width / height;
}

void Camera::SetView(const Vector3& eye, const Vector3& look, const Vector3& up) {
  mEye = eye;
  mLook = Unit(look);
  UpVector = up;
}

// Computed on each call, so it follows SetView at once, while GetRight returns the basis of the
// last successful Update.
Vector3 Camera::GetRightVector() const { return Unit(Cross(UpVector, mLook)); }

bool Camera::IsSphereCulled(float x, float y, float z, float radius) const {
  return SphereOutsideFrustum(mPlanes, Vector3{x, y, z}, radius);
}

bool Camera::IsBoxCulled(const Vector3& c, const Vector3& e) const { return BoxOutsideFrustum(c, e, mPlanes); }

bool Camera::GetPickRay(int x, int y, Ray& ray) const {
  RenderContext* g = RenderContext::Current();
  return g && g->GetPickRay(x, y, ray);
}

}  // namespace DREV
