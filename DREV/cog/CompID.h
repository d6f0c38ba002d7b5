#pragma once
// The one list of component type numbers. The numbers are stored in composition and cog files
// and keyed in the cog manager: never renumber an entry. Gaps (9, 13, 15-20, ...) are unused.
#include <cstdint>

namespace DREV {

enum CompID : uint32_t {
  // Engine core. Positional must stay 1: every component looks its owner's position up by it.
  COMP_POSITIONAL = 1,
  // Graphics and GUI.
  COMP_PATHCONTROLLER = 2,
  COMP_PARTICLECOMP = 3,
  COMP_MODEL = 4,
  COMP_CAMERA = 5,
  COMP_SKINMODEL = 6,
  COMP_HEIGHTMAP = 7,
  COMP_TERRAIN = 8,
  COMP_LIGHT = 10,
  COMP_WIDGETCOMP = 11,
  COMP_EFFECT = 12,
  COMP_HUDDISPLAY = 14,
  // Audio.
  COMP_SOUNDPLAYER3D = 21,
  COMP_LISTENER = 22,
  // Input.
  COMP_CONTROLMAP = 30,
  COMP_TEXTSTREAM = 31,
  // Physics.
  COMP_PHYSICSCOMP = 50,
  COMP_COLLISIONCOMP = 51,
  COMP_REGIONCOMP = 55,
  COMP_PHYSICSEXPLOSION = 56,
  COMP_SPRINGCAPE = 57,
  COMP_INERTIABALL = 58,
  // Network.
  COMP_UDPSOCKET = 70,
  COMP_TCPSOCKET = 71,
  COMP_NETUPDATECOMP = 72,
  // Game.
  COMP_BASEZORBLIN = 100,
  COMP_TRAPDATA = 101,
  COMP_TILEMAP = 102,
  COMP_TILECOMP = 103,
  COMP_WALL = 104,
  COMP_CURSORCOMP = 115,
  COMP_MENUCOMP = 120,
  COMP_HUDCOMP = 121,
  COMP_REGIONEXPLOSIONDAMAGE = 123,
  COMP_TIMEDDEATHCOMP = 125,
  COMP_FOLLOWERCOMP = 126,
  COMP_PHRASECOMP = 127,
  COMP_STATUSREGION = 128,
  COMP_BOMBCOMP = 129,
  COMP_SPAWNER = 130,
  COMP_DAMAGABLE = 131,
  COMP_HOMINGBULLETCOMP = 132,
  COMP_BASETOWER = 405,
  COMP_GAMECAMERA = 501,
};

// The type name a component of the given number reports ("name" attribute of its element);
// empty for a number no component class has.
const char* CompTypeName(uint32_t id);

}  // namespace DREV
