#pragma once
// Flies the player's camera over the level: reads the mouse and keyboard each turn, pushes the
// cog's velocity to move and zoom, orbits about the point it looks at, keeps inside the map and
// above the terrain, and runs scripted camera work (timed moves, looking at a cog, slow
// rotation) and shakes. Pushes, zoom and orbit scale with the frame time; at 60 frames a second
// they are the classic per-turn amounts.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class Camera;
class Cog;

// One turn's input as the camera reads it.
struct CameraInput {
  bool W = false, A = false, S = false, D = false, Q = false, E = false;
  bool Up = false, Down = false, Left = false, Right = false;
  bool R = false, PageUp = false, F = false, PageDown = false, Delete = false, End = false;
  bool SpacePressed = false;
  bool RightButton = false;
  int MouseX = 400, MouseY = 300, PrevMouseX = 400, PrevMouseY = 300;
  int ScreenWidth = 800, ScreenHeight = 600;
  // Whether the pointer is over the window: outside it the edges do not scroll.
  bool PointerInWindow = true;
  int Wheel = 0;
};

// The times of one turn: real seconds (the camera flies while the game is paused in edit mode),
// game seconds (0 while paused) and the game clock.
struct CameraTimes {
  float RealDelta = 1.0f / 60.0f;
  float GameDelta = 1.0f / 60.0f;
  double GameTime = 0;
};

class GameCamera : public Component {
 public:
  void Serialize(Stream& stream) override;
  // Takes the owner's Camera, then ResetPitch.
  void OnAttach() override;
  std::string GetTypeName() const override { return "GameCamera"; }
  int GetCompID() const override { return COMP_GAMECAMERA; }

  // The cog's update function: reads the input drev and the clocks, then Step.
  void Update();
  // One turn with the given input and times.
  void Step(const CameraInput& input, const CameraTimes& times);

  // Input readings.
  float ReadRotation(const CameraInput& in) const;
  // Strafe s and forward f from the keys and, while the pointer is over the window, from its
  // outermost pixels.
  void ReadMove(const CameraInput& in, float& s, float& f) const;
  // A windowed pointer reports where it is even outside the window; a captured (full-screen)
  // one is held to 0..width and 0..height, so it is always inside.
  static bool PointerInWindow(int x, int y, int width, int height, bool captured);
  static int ReadZoom(const CameraInput& in);

  // Cog functions.
  void SetEnableCamera(bool on);
  void EnableCamera(bool rotate, bool move, bool zoom);
  void LookAtPosition(Vector3 p);
  void RegularMove(Vector3 position, Vector3 look, float seconds);
  void CinemaMove(Vector3 position, Vector3 look, float seconds);
  void EnterCinemaMode();
  void ExitCinemaMode();
  void CinemaLookAt(Cog* cog);
  void EndCinemaLookAt() { mLookAt = 0; }
  void CinemaRotate(float rate);
  void CameraShake(float duration, float frequency, float magnitude);
  void ZoomToTower();

  void ResetPitch();
  // Orbits about the point the view meets the ground plane y = 0.
  void OrbitAround(float angle);
  void ClampHeight(float maxZoomNow);
  void ClampToMap();
  void LimitSpeed();

  // The view direction, the side vector and the reference up vector.
  Vector3 ViewDirection() const;
  Vector3 UpVector() const;
  Vector3 SideVector() const;

  bool IsCinema() const { return mCinema; }
  bool IsMoving() const { return mMoving; }
  bool IsMoveEnabled() const { return mMoveOn; }
  bool IsZoomEnabled() const { return mZoomOn; }
  bool IsRotateEnabled() const { return mRotateOn; }
  uint32_t GetLookAtTarget() const { return mLookAt; }
  float GetShakeLeft() const { return mShakeLeft; }
  const Vector3& GetShakeOffset() const { return mShakeOffset; }
  // The clock time CinemaMove takes as its start (set by Step and by Update).
  void SetNow(double gameTime) { mNow = gameTime; }

  float pitch = -0.65f;
  float maxSpeed = 250.0f;
  float slowRate = 0.85f;
  float RotateRate = 100.0f;
  float edgeScrollValue = 0.0f;
  float MoveSpeed = 12.5f;
  float edgeScrollScale = 0.5f;
  float minZoom = 20.0f;
  float maxZoom = 100.0f;
  float ZoomRate = 7.5f;

 private:
  bool Move(const CameraInput& in, float k);
  void Zoom(int n, float k, float maxZoomNow);
  void CinemaUpdate(const CameraInput& in, const CameraTimes& times);
  void EnterCinemaIfNot();
  Positional* Pos() const { return mPositional; }

  Camera* mCamera = nullptr;
  float mCinemaRate = 0;
  Vector3 mMoveStart;
  Quat mMoveStartOrient;
  double mMoveStartTime = 0;
  Vector3 mShakeOffset;
  Vector3 mMoveTarget;
  Quat mMoveTargetOrient;
  float mMoveDuration = 0;
  float mFreeYaw = 0, mFreePitch = 0;
  float mFreeLimit = 0.25f;
  bool mCinema = false;
  bool mMoving = false;
  uint32_t mLookAt = 0;
  bool mReturnToRegular = false;
  bool mRotateOn = true, mMoveOn = true, mZoomOn = true;
  float mShakeLeft = 0, mShakeFrequency = 0, mShakeMagnitude = 0;
  Vector3 mShakeCentre;
  double mNow = 0;
};

class GameCameraFactory : public TypedComponentFactory<GameCamera> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static GameCameraFactory& Instance();
};

}  // namespace DREV
