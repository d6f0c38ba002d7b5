// The one list of components: (enum name, number, type name). Expanded by CompID.h into the
// CompID enum and by CompID.cpp into the name lookup; each component reports its type name
// from here. The numbers are stored in composition and cog files and keyed in the cog manager:
// never renumber an entry. Gaps (9, 13, 15-20, ...) are unused.
// No include guard: every includer defines DREV_COMPONENT first.
// Engine core. Positional must stay 1: every component looks its owner's position up by it.
DREV_COMPONENT(POSITIONAL, 1, "Positional")
// Graphics and GUI.
DREV_COMPONENT(PATHCONTROLLER, 2, "PathController")
DREV_COMPONENT(PARTICLECOMP, 3, "ParticleComp")
DREV_COMPONENT(MODEL, 4, "Model")
DREV_COMPONENT(CAMERA, 5, "Camera")
DREV_COMPONENT(SKINMODEL, 6, "SkinModel")
DREV_COMPONENT(HEIGHTMAP, 7, "HeightMap")
DREV_COMPONENT(TERRAIN, 8, "Terrain")
DREV_COMPONENT(LIGHT, 10, "Light")
DREV_COMPONENT(WIDGETCOMP, 11, "WidgetComp")
DREV_COMPONENT(EFFECT, 12, "Effect")
DREV_COMPONENT(HUDDISPLAY, 14, "HudDisplay")
// Audio.
DREV_COMPONENT(SOUNDPLAYER3D, 21, "SoundPlayer3D")
DREV_COMPONENT(LISTENER, 22, "Listener")
// Input.
DREV_COMPONENT(CONTROLMAP, 30, "ControlMap")
DREV_COMPONENT(TEXTSTREAM, 31, "TextStream")
// Physics.
DREV_COMPONENT(PHYSICSCOMP, 50, "PhysicsComp")
DREV_COMPONENT(COLLISIONCOMP, 51, "CollisionComp")
DREV_COMPONENT(REGIONCOMP, 55, "RegionComp")
DREV_COMPONENT(PHYSICSEXPLOSION, 56, "PhysicsExplosion")
DREV_COMPONENT(SPRINGCAPE, 57, "SpringCape")
DREV_COMPONENT(INERTIABALL, 58, "InertiaBall")
// Network.
DREV_COMPONENT(UDPSOCKET, 70, "UDP Socket")
DREV_COMPONENT(TCPSOCKET, 71, "TCP Socket")
DREV_COMPONENT(NETUPDATECOMP, 72, "NetUpdateComp")
// Game.
DREV_COMPONENT(BASEZORBLIN, 100, "BaseZorblin")
DREV_COMPONENT(TRAPDATA, 101, "TrapData")
DREV_COMPONENT(TILEMAP, 102, "TileMap")
DREV_COMPONENT(TILECOMP, 103, "TileComp")
DREV_COMPONENT(WALL, 104, "wall")
DREV_COMPONENT(CURSORCOMP, 115, "CursorComp")
DREV_COMPONENT(MENUCOMP, 120, "MenuComp")
DREV_COMPONENT(HUDCOMP, 121, "HUDComp")
DREV_COMPONENT(REGIONEXPLOSIONDAMAGE, 123, "RegionExplosionDamage")
DREV_COMPONENT(TIMEDDEATHCOMP, 125, "TimedDeathComp")
DREV_COMPONENT(FOLLOWERCOMP, 126, "FollowerComp")
DREV_COMPONENT(PHRASECOMP, 127, "PhraseComp")
DREV_COMPONENT(STATUSREGION, 128, "StatusRegion")
DREV_COMPONENT(BOMBCOMP, 129, "BombComp")
DREV_COMPONENT(SPAWNER, 130, "Spawner")
DREV_COMPONENT(DAMAGABLE, 131, "Damagable")
DREV_COMPONENT(HOMINGBULLETCOMP, 132, "HomingBulletComp")
DREV_COMPONENT(BASETOWER, 405, "BaseTower")
DREV_COMPONENT(GAMECAMERA, 501, "GameCamera")
