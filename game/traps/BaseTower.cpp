/*
 * Keeps a tower's hit points and turns them into a level, a broken model and finally an explosion.
 * Damage compares the level before and after a blow and starts a break animation;
 * AnimationCallback then hides the fallen parts and starts the next break until the picture has
 * caught up with the level. Update publishes the hit points to the scripts and is the place where
 * a dead tower explodes, so Damage itself destroys nothing.
 */
#include "game/traps/BaseTower.h"

#include <algorithm>
#include <cmath>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/Serialization.h"
#include "game/traps/TrapSupport.h"
#include "graphics/model/Model.h"

namespace DREV {

namespace {

// What each level shows once its break animation has played.
struct LevelRow {
  const char* after;
  uint32_t firstHidden;
  bool alsoTop;  // sub-mesh 19 hidden as well
  float boxTop;
};
// Row k is the look with k levels left, so the animation named after level k + 1 belongs to it:
// "Break5" is row 4 and hides sub-meshes 11 to 18.
constexpr LevelRow kRows[5] = {
    {"Break1", 0, true, 0.25f},  {"Break2", 1, true, 6.5f},    {"Break3", 3, true, 10.5f},
    {"Break4", 6, false, 18.5f}, {"Break5", 11, false, 25.0f},
};

}  // namespace

BaseTowerFactory& BaseTowerFactory::Instance() {
  static BaseTowerFactory f;
  return f;
}

void BaseTowerFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_BASETOWER, &BaseTower::Update));
  a.AddFunction("Damage", BindComponentMethod(COMP_BASETOWER, &BaseTower::Damage));
  a.AddFunction("TakeDamage", BindComponentMethod(COMP_BASETOWER, &BaseTower::TakeDamage));
  a.AddFunction("GetTowerLevel", BindComponentMethod(COMP_BASETOWER, &BaseTower::GetTowerLevel));
  a.AddFunction("AnimationCallback", BindComponentMethod(COMP_BASETOWER, &BaseTower::AnimationCallback));
}

BaseTower::~BaseTower() { ScriptSystem::Instance().SetGlobalFloat(kHitPointsGlobal, std::min(CurrentHP, 0.0f)); }

void BaseTower::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "MaxHP", MaxHP);
  SerializeLeaf(s, "numLevels", numLevels);
}

Model* BaseTower::TowerModel() const { return traps::Get<Model>(mOwner, COMP_MODEL); }

void BaseTower::OnAttach() {
  // Written as !(MaxHP > 0) so that NaN is replaced too, as GetTowerLevel divides by MaxHP.
  if (!(MaxHP > 0) || !std::isfinite(MaxHP)) MaxHP = 1000.0f;
  numLevels = std::clamp(numLevels, 1, 5);
  CurrentHP = MaxHP;
  if (Model* m = TowerModel()) m->Animation.SetCallbackName("AnimationCallback");
  Publish();
}

void BaseTower::Publish() const { ScriptSystem::Instance().SetGlobalFloat(kHitPointsGlobal, CurrentHP); }

int32_t BaseTower::GetTowerLevel() {
  if (Model* m = TowerModel()) m->SetRadius(kModelRadius);
  // Rounded up below, so a level lasts until its share is used up: with 1000 hit points and 5
  // levels, 801 gives 5 and 800 gives 4.
  const float share = float(numLevels) * CurrentHP / MaxHP;
  if (!std::isfinite(share)) return share > 0 ? numLevels : 0;
  return std::clamp(int32_t(std::ceil(share)), 0, numLevels);
}

void BaseTower::Damage(DamageInfo damage) {
  const int32_t before = GetTowerLevel();
  CurrentHP += damage.Amount;
  const int32_t after = GetTowerLevel();
  // Only a lost level breaks: healing back up must not hide more of the tower.
  if (after < before) {
    // The break is named after the level before the blow; a fall from 5 to 3 starts "Break5", and
    // AnimationCallback plays "Break4" after it.
    if (Model* m = TowerModel()) m->SetAnimation("Break" + std::to_string(before), false);
  }
  if (CurrentHP <= 0) KillingBlow = damage;
  const float now = float(traps::Now());
  if (damage.Amount < 0 && now > LastAlertTime + kAlertInterval) {
    traps::ShowPopup("Tower Under Attack!", {1, 0, 0, 1});
    LastAlertTime = now;
  }
}

void BaseTower::ShowLevel(int k) {
  const LevelRow& row = kRows[k];
  if (Model* m = TowerModel()) {
    const uint32_t count = uint32_t(m->GetVisibility().size());
    const uint32_t last = row.alsoTop ? 19u : 18u;
    for (uint32_t i = row.firstHidden; i <= last && i < count; ++i) m->SetSubMeshVisible(i, false);
  }
  if (mPositional) {
    BoundingBox box = mPositional->GetLocalBox();
    box.max.y = row.boxTop;
    mPositional->SetLocalBox(box);
  }
}

void BaseTower::AnimationCallback(std::string name) {
  int k = -1;
  for (int i = 0; i < 5; ++i) {
    if (name == kRows[i].after) k = i;
  }
  // "Idle" and any animation that is not a break change nothing.
  if (k < 0) return;
  ShowLevel(k);
  Model* m = TowerModel();
  if (!m) return;
  // Row k is on show now: if fewer than k levels are left the next break follows, otherwise the
  // model idles.
  if (GetTowerLevel() >= k) {
    m->SetAnimation("Idle", true);
  } else {
    m->SetAnimation("Break" + std::to_string(k), true);
  }
}

void BaseTower::Update() {
  // Called for its side effect of setting the model's radius; the level is not used.
  GetTowerLevel();
  Publish();
  if (CurrentHP > 0 || mExploded || !mOwner) return;
  mExploded = true;
  traps::SpawnAt("MissileExplosion", mPositional ? mPositional->Position : Vector3{});
  mOwner->Destroy();
}

}  // namespace DREV
