-- Level 5: every kind, Stackers and wanderers too, in squads from every side; every trap.
D.Create("Data/Maps/Level5.xml")
-- The shared camera file looks south, away from the tower: face it north over the tower.
local camera = D.Create("Data/Camera.xml")
camera.SetPosition(Vector3(256, 70, 175))
camera.SetDirection(Vector3(0, -0.65, 0.76))
dofile("Scripts/Levels/Waves.lua")
Waves.Start({
  credits = 400,
  -- The Random Zorblins wander and need not all be caught: the target leaves them out.
  kills = 66,
  traps = {"Pit", "Axe", "Hammer", "Fan", "Spring", "Flame", "LightBulb", "PoisonMist", "BugZapper", "LaserTurret",
           "Missile", "StatusEffect", "Vortex", "satellite", "bomb", "wall"},
  waves = {
    {at = 5, kind = "Basic", count = 6, edge = "north"},
    {at = 8, kind = "Basic", count = 6, edge = "south"},
    {at = 25, kind = "Stacker", count = 4, edge = "east"},
    {at = 45, kind = "Squad", count = 2, edge = "west"},
    {at = 47, kind = "Ninja", count = 6, edge = "west"},
    {at = 65, kind = "Random", count = 5, edge = "north"},
    {at = 80, kind = "Driller", count = 5, edge = "south"},
    {at = 95, kind = "Psychic", count = 4, edge = "east"},
    {at = 110, kind = "Squad", count = 3, edge = "north"},
    {at = 112, kind = "Miner", count = 6, edge = "north"},
    {at = 130, kind = "Bomber", count = 6, edge = "west"},
    {at = 150, kind = "Spiker", count = 6, edge = "south"},
    {at = 170, kind = "Stacker", count = 6, edge = "east"},
    {at = 190, kind = "Squad", count = 3, edge = "south"},
    {at = 192, kind = "Kamikaze", count = 8, edge = "south"},
    {at = 215, kind = "Random", count = 8, edge = "west"},
  },
  survive = 60,
})
