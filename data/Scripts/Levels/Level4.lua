-- Level 4: squads march with their followers; Miners and Spikers come with them. The zapper, the
-- laser and the missile are for sale.
D.Create("Data/Maps/Level4.xml")
-- The shared camera file looks south, away from the tower: face it north over the tower.
local camera = D.Create("Data/Camera.xml")
camera.SetPosition(Vector3(256, 70, 175))
camera.SetDirection(Vector3(0, -0.65, 0.76))
dofile("Scripts/Levels/Waves.lua")
Waves.Start({
  credits = 300,
  kills = 48,
  traps = {"Pit", "Axe", "Hammer", "Fan", "Spring", "Flame", "LightBulb", "PoisonMist", "BugZapper", "LaserTurret",
           "Missile", "StatusEffect", "wall"},
  waves = {
    {at = 5, kind = "Basic", count = 6, edge = "north"},
    {at = 20, kind = "Squad", count = 1, edge = "south"},
    {at = 22, kind = "Basic", count = 5, edge = "south"},
    {at = 45, kind = "Miner", count = 3, edge = "east"},
    {at = 65, kind = "Spiker", count = 3, edge = "west"},
    {at = 85, kind = "Squad", count = 2, edge = "north"},
    {at = 87, kind = "Ninja", count = 6, edge = "north"},
    {at = 110, kind = "Psychic", count = 3, edge = "east"},
    {at = 130, kind = "Bomber", count = 5, edge = "south"},
    {at = 150, kind = "Squad", count = 2, edge = "west"},
    {at = 152, kind = "Kamikaze", count = 6, edge = "west"},
    {at = 175, kind = "Miner", count = 5, edge = "north"},
    {at = 195, kind = "Spiker", count = 6, edge = "east"},
  },
  survive = 60,
  next = "Scripts/Levels/Level5.lua",
})
