#pragma once
// Trap placement, held inside the data controller: the trap being placed, a translucent
// preview under the hand tinted by whether the trap may stand there, the direction arrow of
// traps that must be oriented, the row of wall segments of a wall drag, and the drop. The
// preview, the arrow and the segments are cogs held by ID and looked up at each use, so a
// restart that destroyed them leaves nothing dangling: they are made again when next needed.
// The operations live with the hand's code (game/player/TrapPlacer.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"
#include "game/core/GameRecords.h"

namespace DREV {

class Cog;

class TrapPlacer {
 public:
  // Placer states.
  enum State { kIdle = 0, kPlacing = 1, kOrienting = 2, kWallAnchored = 3 };
  static constexpr const char* kPreviewFile = "Data\\TrapVisualCog.xml";
  static constexpr const char* kArrowFile = "Data\\ArrowCog.xml";
  static Color MayDropTint() { return {0, 1, 0, 0.35f}; }
  static Color MayNotTint() { return {1, 0, 0, 0.35f}; }

  TrapPlacer() = default;
  // Destroys the previews.
  ~TrapPlacer();
  TrapPlacer(const TrapPlacer&) = delete;
  TrapPlacer& operator=(const TrapPlacer&) = delete;

  // Gates every placement; set and cleared by "ActivateTrapDrop" and "DeactivateTrapDrop".
  bool DropAllowed = true;

  // Selects a trap for placing; false (nothing changes) when dropping is not allowed or the
  // trap is unknown.
  bool Begin(const std::string& trapName);
  // The per-turn follow-up of the hand's position, by state.
  void Update(const Vector3& hand);
  // The click for an ordinary trap; true when a trap was dropped.
  bool TryDrop();
  // The press and the release of a wall drag; true when a drag was started.
  bool PlaceWall(const Vector3& hand);
  // Drops at the drop position and direction.
  bool Drop();
  // Hides the preview, the arrow and every segment; state 0.
  void Cancel();
  // Preview shown, arrow and segments hidden; state 1.
  void Show();
  // Destroys the preview and the arrow, queues the segments for destruction; state 0.
  void DestroyPreviews();
  // The dust cloud of a successful drop (none in edit mode or while the game is paused).
  void SpawnDust(const Vector3& position, bool quiet);

  // A direction snapped to the nearer horizontal axis, normalised; ties and zero go to z.
  static Vector3 SetDirection(const Vector3& v);

  bool IsPlacing() const { return mState != kIdle; }
  int GetState() const { return mState; }
  const std::string& GetTrapName() const { return mTrap; }
  const TrapInfo& GetTrapRecord() const { return mRecord; }
  const Vector3& GetDropPosition() const { return mDropPosition; }
  const Vector3& GetDropDirection() const { return mDropDirection; }
  const Vector3& GetWallAnchor() const { return mWallAnchor; }
  int32_t GetPreviewID() const { return mPreviewID; }
  int32_t GetArrowID() const { return mArrowID; }
  const std::vector<uint32_t>& GetSegmentIDs() const { return mSegments; }
  // The cogs by ID, or null when they are gone.
  Cog* Preview() const;
  Cog* Arrow() const;

 private:
  void MovePreview(const Vector3& hand);
  void Aim(const Vector3& hand);
  void BeginOrient();
  void UpdateWallPreview(const Vector3& hand);
  // The preview, made from its file when it does not exist; null when it cannot be made.
  Cog* EnsurePreview();
  // A preview-kind cog showing the trap's model at the given scale; null when it cannot be made.
  Cog* MakeShowing(const char* file, float scale);

  std::string mTrap;
  TrapInfo mRecord;
  Vector3 mDropPosition;
  Vector3 mDropDirection{1, 0, 0};
  int mState = kIdle;
  int32_t mPreviewID = -1;
  int32_t mArrowID = -1;
  Vector3 mWallAnchor;
  std::vector<uint32_t> mSegments;
  bool mReportedPreview = false;
};

}  // namespace DREV
