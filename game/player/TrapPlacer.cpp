// The operations of the trap placer (its state lives in game/core/TrapPlacer.h, inside the data
// controller) and the trap drop.
#include "game/core/TrapPlacer.h"

#include <cmath>

#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "game/core/DataController.h"
#include "game/player/PlayerContext.h"
#include "game/player/TrapDrop.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "graphics/model/Model.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {

Model* ModelOf(Cog* cog) { return cog ? static_cast<Model*>(cog->GetComponent(COMP_MODEL)) : nullptr; }
Positional* PosOf(Cog* cog) { return cog ? static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)) : nullptr; }

void SetVisible(Cog* cog, bool shown) {
  if (Positional* p = PosOf(cog)) p->Visible = shown;
}

void MoveTo(Cog* cog, const Vector3& v) {
  if (Positional* p = PosOf(cog)) p->SetPosition(v.x, v.y, v.z);
}

void Tint(Cog* cog, const Color& c) {
  if (Model* m = ModelOf(cog)) m->ModelColor = c;
}

// A negative id stands for no cog. The placer keeps ids instead of pointers, so each use looks the
// cog up again and has to accept null.
Cog* Lookup(int32_t id) { return id < 0 ? nullptr : CogManager::Instance().AccessCog(uint32_t(id)); }

// The tile of a trap's area for a point: odd sides take the tile holding it, even the nearest
// grid line.
TileCoord AreaTile(const TileMap& map, const TrapInfo& t, const Vector3& p) {
  return map.WorldToTile(p, t.widthTileSize % 2 != 0, t.depthTileSize % 2 != 0);
}

// Both conversions must get the same odd or even flags; otherwise the tile index would be read as
// a grid line, or the reverse, and the centre would be off.
Vector3 AreaCentre(const TileMap& map, const TrapInfo& t, const Vector3& p) {
  const TileCoord tile = AreaTile(map, t, p);
  return map.TileToWorld(tile.first, tile.second, t.widthTileSize % 2 != 0, t.depthTileSize % 2 != 0);
}

}  // namespace

bool CanPlaceTrap(const std::string& trapName, const Vector3& p) {
  DataController* data = player::Data();
  if (!data) return false;
  const TrapInfo& t = data->GetTrapInfo(trapName);
  TileMap* map = TileMap::Current();
  if (!map) return false;
  // Edit mode skips only the credit test; the map and area tests below still apply.
  if (!data->IsEditMode() && t.creditCost > data->GetCredits()) return false;
  if (!map->IsOnMap(p)) return false;
  const TileCoord tile = AreaTile(*map, t, p);
  return map->IsAreaFree(tile.first, tile.second, t.widthTileSize, t.depthTileSize);
}

Vector3 SnapTrapPosition(const std::string& trapName, const Vector3& p) {
  DataController* data = player::Data();
  TileMap* map = TileMap::Current();
  if (!data || !map) return {0, 0, 0};
  return AreaCentre(*map, data->GetTrapInfo(trapName), p);
}

bool AttemptTrapDrop(std::string trapName, Vector3 p, Vector3 d) {
  if (!CanPlaceTrap(trapName, p)) return false;
  DataController* data = player::Data();
  const TrapInfo t = data->GetTrapInfo(trapName);
  const int n = t.numVariations;
  std::string archetype = trapName;
  // With three variations the suffix runs from 1 to 3, as in "name2". A trap with exactly one
  // variation keeps its plain name but still gets the random turn and scale below.
  if (n > 1) archetype += std::to_string(plat::Random15() % n + 1);
  Cog* cog = CogManager::Instance().Allocate(archetype);
  if (!cog) {
    // Nothing was made, so nothing is charged.
    Log("AttemptTrapDrop: no cog could be made from \"" + archetype + "\"", LOG_ERROR);
    return false;
  }
  // A trap that must face a way keeps the direction the player chose.
  if (n > 0 && !t.MustOrient) {
    // 6.28 is just under a full turn, so any heading may come up. Only x and z are replaced; y
    // stays as the caller gave it.
    const float a = RandFloat(0.0f, 6.28f);
    d.x = std::sin(a);
    d.z = std::cos(a);
  }
  Positional* pos = PosOf(cog);
  if (pos) pos->Orientation = Quat::FromDirection(d);
  // Charged only here, after the cog exists, so the failed return above costs nothing.
  if (!data->IsEditMode()) data->SpendCredits(t.creditCost);
  if (pos) pos->Position = p;
  // The tile sizes come from the trap's record and are written before Init, as TileComp reads them
  // when it limits its box and takes its tiles.
  if (auto* tiles = static_cast<TileComp*>(cog->GetComponent(COMP_TILECOMP))) {
    tiles->widthSize = t.widthTileSize;
    tiles->depthSize = t.depthTileSize;
  }
  cog->Init();
  if (n > 0) {
    if (Model* m = ModelOf(cog)) {
      // The factor multiplies the scale the model already has, and the bounds must be rebuilt to
      // match it.
      m->Scale *= RandFloat(0.75f, 1.5f);
      m->UpdateBounds();
    }
    if (pos) pos->Orientation = Quat::FromDirection(d);
  }
  return true;
}

TrapPlacer::~TrapPlacer() { DestroyPreviews(); }

Cog* TrapPlacer::Preview() const { return Lookup(mPreviewID); }
Cog* TrapPlacer::Arrow() const { return Lookup(mArrowID); }

// Reads the model from mRecord, so Begin must have stored the trap's record before this is called.
Cog* TrapPlacer::MakeShowing(const char* file, float scale) {
  Cog* cog = CogManager::Instance().Create(file);
  if (!cog) return nullptr;
  if (Model* m = ModelOf(cog)) {
    m->ModelFileName = mRecord.trapModelFile;
    m->LoadModel();
    m->Scale = scale;
    m->UpdateBounds();
  }
  return cog;
}

// Reuses the preview while its cog still exists and makes a new one once the id no longer
// resolves. The failure is logged a single time, because each Begin would otherwise repeat it.
Cog* TrapPlacer::EnsurePreview() {
  Cog* preview = Preview();
  if (preview) return preview;
  preview = CogManager::Instance().Create(kPreviewFile);
  mPreviewID = preview ? int32_t(preview->GetID()) : -1;
  if (!preview && !mReportedPreview) {
    Log(std::string("Trap placement: no preview could be made from ") + kPreviewFile, LOG_ERROR);
    mReportedPreview = true;
  }
  return preview;
}

bool TrapPlacer::Begin(const std::string& name) {
  DataController* data = player::Data();
  if (!DropAllowed || !data || !data->IsTrapKnown(name)) return false;
  mTrap = name;
  Cog* preview = EnsurePreview();
  mRecord = data->GetTrapInfo(name);
  if (Model* m = ModelOf(preview)) {
    m->ModelFileName = mRecord.trapModelFile;
    m->LoadModel();
    m->Scale = float(mRecord.widthTileSize);
    m->UpdateBounds();
  }
  // Cancel hides the preview as well and leaves the state idle. It therefore has to run before the
  // idle test and before the preview is shown.
  if (mState == kWallAnchored) Cancel();
  if (mState == kIdle) mState = kPlacing;
  SetVisible(preview, true);
  return true;
}

void TrapPlacer::Update(const Vector3& hand) {
  switch (mState) {
    case kWallAnchored: UpdateWallPreview(hand); break;
    case kPlacing: MovePreview(hand); break;
    case kOrienting: Aim(hand); break;
    default: break;
  }
}

void TrapPlacer::MovePreview(const Vector3& hand) {
  // The raw hand position is kept for the drop, while only the preview is moved to the snapped
  // centre. CanPlaceTrap and the drop each work out the tile from this same point, so the tint and
  // the result agree.
  mDropPosition = hand;
  if (!TileMap::Current()) return;
  Vector3 s = SnapTrapPosition(mTrap, hand);
  s.y = player::GroundHeight(s.x, s.z, s.y);
  Cog* preview = Preview();
  MoveTo(preview, s);
  Tint(preview, CanPlaceTrap(mTrap, hand) ? MayDropTint() : MayNotTint());
}

// Reduces a vector to a unit step along x or z, whichever is larger, with ties going to z. For
// example, (4, 0, 2) gives (1, 0, 0) and (3, 0, -5) gives (0, 0, -1). A vector with almost no
// length on either axis falls back to (0, 0, 1), so there is always something to normalize.
Vector3 TrapPlacer::SetDirection(const Vector3& v) {
  Vector3 r;
  if (std::fabs(v.z) < std::fabs(v.x)) {
    r = {v.x, 0, 0};
  } else {
    r = {0, 0, v.z};
    if (std::fabs(v.z) < 0.0001f) r = {0, 0, 1};
  }
  return r.Normalized();
}

void TrapPlacer::Aim(const Vector3& hand) {
  // The drop position stands still while orienting, since Update no longer calls MovePreview, so
  // the hand's offset from it gives the direction.
  mDropDirection = SetDirection(hand - mDropPosition);
  Positional* preview = PosOf(Preview());
  if (!preview) return;
  preview->Orientation = Quat::FromDirection(mDropDirection);
  if (Positional* arrow = PosOf(Arrow())) {
    arrow->Orientation = preview->Orientation;
    const Vector3 p = preview->Position;
    // Raised by the preview's radius so that the arrow floats above the model.
    arrow->SetPosition(p.x, p.y + preview->GetRadius(), p.z);
  }
}

// The arrow is only an aid: if it can't be made, the state still changes and the preview alone
// shows the direction.
void TrapPlacer::BeginOrient() {
  mState = kOrienting;
  Cog* arrow = Arrow();
  if (!arrow) {
    arrow = CogManager::Instance().Create(kArrowFile);
    mArrowID = arrow ? int32_t(arrow->GetID()) : -1;
    if (!arrow) Log(std::string("Trap placement: no arrow could be made from ") + kArrowFile, LOG_ERROR);
  }
  SetVisible(arrow, true);
}

// A trap that must be oriented needs two calls: the first fixes the place and returns false
// although the state has moved on, the second drops it. Other traps drop at once. A refused drop
// leaves the state alone, so the player can try again.
bool TrapPlacer::TryDrop() {
  if (!DropAllowed) return false;
  if (mState == kPlacing) {
    if (mRecord.MustOrient) {
      if (CanPlaceTrap(mTrap, mDropPosition)) BeginOrient();
      return false;
    }
    const bool dropped = Drop();
    if (dropped) Show();
    return dropped;
  }
  if (mState == kOrienting) {
    const bool dropped = Drop();
    if (dropped) Show();
    return dropped;
  }
  return false;
}

bool TrapPlacer::Drop() {
  // A trap with no required direction gets a random one of the four axis directions;
  // AttemptTrapDrop replaces it with a free angle if the trap has variations.
  if (!mRecord.MustOrient) mDropDirection = SetDirection(RandUnitVector());
  if (!AttemptTrapDrop(mTrap, mDropPosition, mDropDirection)) return false;
  SpawnDust(mDropPosition, false);
  return true;
}

// The first call anchors the wall at the last drop position and returns true; the second drops a
// trap at each visible segment and returns false.
bool TrapPlacer::PlaceWall(const Vector3&) {
  if (mState == kWallAnchored) {
    bool first = true;
    // A copy is walked, so changes to mSegments during the drops can't disturb the loop.
    const std::vector<uint32_t> segments = mSegments;
    for (uint32_t id : segments) {
      Positional* seg = PosOf(Lookup(int32_t(id)));
      if (!seg || !seg->Visible) continue;
      const Vector3 at = seg->Position;
      // Each drop checks credits and tiles again after the earlier ones were charged, so the
      // segments that can't be paid for are refused here. Only the first trap made gets the loud
      // dust.
      if (AttemptTrapDrop(mTrap, at, mDropDirection)) {
        SpawnDust(at, !first);
        first = false;
      }
    }
    Show();
    return false;
  }
  SetVisible(Preview(), false);
  mWallAnchor = mDropPosition;
  mState = kWallAnchored;
  return true;
}

// Lays one segment on each tile between the anchor and the hand, reusing existing cogs by index
// and adding more as the wall grows.
void TrapPlacer::UpdateWallPreview(const Vector3& hand) {
  TileMap* map = TileMap::Current();
  DataController* data = player::Data();
  if (!map || !data) return;
  std::vector<TileCoord> tiles;
  map->GetTilesOnSegment(mDropPosition, hand, tiles);
  const int cost = data->GetTrapInfo(mTrap).creditCost;
  int running = 0;
  // Segments whose cogs a restart destroyed are made again.
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Vector3 w = map->TileCentre(tiles[i].first, tiles[i].second);
    Cog* seg = i < mSegments.size() ? Lookup(int32_t(mSegments[i])) : nullptr;
    if (!seg) {
      // The segment shows the wall as it is dropped: the trap's own archetype scale.
      seg = MakeShowing(kPreviewFile, 1.0f);
      if (!seg) return;
      if (i < mSegments.size())
        mSegments[i] = seg->GetID();
      else
        mSegments.push_back(seg->GetID());
    }
    // Adds up the cost along the wall. With 100 credits and a cost of 40, two segments pass at 40
    // and 80; the third would reach 120, so it is tinted as refused and its cost is taken off
    // again. A blocked tile likewise uses up no credits.
    running += cost;
    if (map->IsAreaFree(tiles[i].first, tiles[i].second, 1, 1) && running <= data->GetCredits()) {
      Tint(seg, MayDropTint());
    } else {
      Tint(seg, MayNotTint());
      running -= cost;
    }
    MoveTo(seg, w);
    SetVisible(seg, true);
  }
  // When the wall gets shorter, the surplus segments are hidden and kept for reuse. PlaceWall
  // skips hidden ones.
  for (size_t i = tiles.size(); i < mSegments.size(); ++i) SetVisible(Lookup(int32_t(mSegments[i])), false);
}

// Hides the cogs but keeps their ids, so the next Begin can use them again.
void TrapPlacer::Cancel() {
  SetVisible(Preview(), false);
  SetVisible(Arrow(), false);
  for (uint32_t id : mSegments) SetVisible(Lookup(int32_t(id)), false);
  mState = kIdle;
}

// Returns to placing with the same trap, ready for another drop.
void TrapPlacer::Show() {
  SetVisible(Preview(), true);
  SetVisible(Arrow(), false);
  for (uint32_t id : mSegments) SetVisible(Lookup(int32_t(id)), false);
  mState = kPlacing;
}

void TrapPlacer::DestroyPreviews() {
  CogManager& cogs = CogManager::Instance();
  if (mPreviewID >= 0) cogs.DestroyCog(uint32_t(mPreviewID));
  if (mArrowID >= 0) cogs.DestroyCog(uint32_t(mArrowID));
  // With the ids reset, later lookups give null and EnsurePreview starts afresh.
  mPreviewID = mArrowID = -1;
  for (uint32_t id : mSegments) {
    if (Cog* seg = cogs.AccessCog(id)) cogs.QueueDestroy(seg);
  }
  mSegments.clear();
  mState = kIdle;
}

void TrapPlacer::SpawnDust(const Vector3& p, bool quiet) {
  if (player::IsEditMode() || player::IsPaused()) return;
  Cog* dust = CogManager::Instance().Allocate(quiet ? "QuietDustExplosion" : "DustExplosion");
  if (!dust) return;
  Vector3 at = p;
  // Uses the area centre from mRecord, so the dust rises where the trap was snapped to, not where
  // the hand was.
  if (TileMap* map = TileMap::Current()) at = AreaCentre(*map, mRecord, p);
  at.y = player::GroundHeight(at.x, at.z, at.y);
  if (Positional* pos = PosOf(dust)) pos->Position = at;
  dust->Init();
}

}  // namespace DREV
