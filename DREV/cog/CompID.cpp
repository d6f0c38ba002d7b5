#include "DREV/cog/CompID.h"

namespace DREV {

namespace {
struct CompName {
  uint32_t id;
  const char* name;
};
constexpr CompName kNames[] = {
    {COMP_POSITIONAL, "Positional"},
    {COMP_PATHCONTROLLER, "PathController"},
    {COMP_PARTICLECOMP, "ParticleComp"},
    {COMP_MODEL, "Model"},
    {COMP_CAMERA, "Camera"},
    {COMP_SKINMODEL, "SkinModel"},
    {COMP_HEIGHTMAP, "HeightMap"},
    {COMP_TERRAIN, "Terrain"},
    {COMP_LIGHT, "Light"},
    {COMP_WIDGETCOMP, "WidgetComp"},
    {COMP_EFFECT, "Effect"},
    {COMP_HUDDISPLAY, "HudDisplay"},
    {COMP_SOUNDPLAYER3D, "SoundPlayer3D"},
    {COMP_LISTENER, "Listener"},
    {COMP_CONTROLMAP, "ControlMap"},
    {COMP_TEXTSTREAM, "TextStream"},
    {COMP_PHYSICSCOMP, "PhysicsComp"},
    {COMP_COLLISIONCOMP, "CollisionComp"},
    {COMP_REGIONCOMP, "RegionComp"},
    {COMP_PHYSICSEXPLOSION, "PhysicsExplosion"},
    {COMP_SPRINGCAPE, "SpringCape"},
    {COMP_INERTIABALL, "InertiaBall"},
    {COMP_UDPSOCKET, "UDP Socket"},
    {COMP_TCPSOCKET, "TCP Socket"},
    {COMP_NETUPDATECOMP, "NetUpdateComp"},
    {COMP_BASEZORBLIN, "BaseZorblin"},
    {COMP_TRAPDATA, "TrapData"},
    {COMP_TILEMAP, "TileMap"},
    {COMP_TILECOMP, "TileComp"},
    {COMP_WALL, "wall"},
    {COMP_CURSORCOMP, "CursorComp"},
    {COMP_MENUCOMP, "MenuComp"},
    {COMP_HUDCOMP, "HUDComp"},
    {COMP_REGIONEXPLOSIONDAMAGE, "RegionExplosionDamage"},
    {COMP_TIMEDDEATHCOMP, "TimedDeathComp"},
    {COMP_FOLLOWERCOMP, "FollowerComp"},
    {COMP_PHRASECOMP, "PhraseComp"},
    {COMP_STATUSREGION, "StatusRegion"},
    {COMP_BOMBCOMP, "BombComp"},
    {COMP_SPAWNER, "Spawner"},
    {COMP_DAMAGABLE, "Damagable"},
    {COMP_HOMINGBULLETCOMP, "HomingBulletComp"},
    {COMP_BASETOWER, "BaseTower"},
    {COMP_GAMECAMERA, "GameCamera"},
};
}  // namespace

const char* CompTypeName(uint32_t id) {
  for (const CompName& n : kNames) {
    if (n.id == id) return n.name;
  }
  return "";
}

}  // namespace DREV
