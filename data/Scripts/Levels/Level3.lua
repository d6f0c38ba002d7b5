-- Level 3: Psychics, Bombers and Ninjas; fire, light and poison to answer them.
D.Create("Data/Maps/Level3.xml")
-- The shared camera file looks south, away from the tower: face it north over the tower.
local camera = D.Create("Data/Camera.xml")
camera.SetPosition(Vector3(256, 70, 175))
camera.SetDirection(Vector3(0, -0.65, 0.76))
dofile("Scripts/Levels/Waves.lua")
Waves.Start({
  credits = 250,
  kills = 40,
  traps = {"Pit", "Axe", "Hammer", "Fan", "Spring", "Flame", "LightBulb", "PoisonMist"},
  waves = {
    {at = 5, kind = "Basic", count = 5, edge = "north"},
    {at = 10, kind = "Basic", count = 4, edge = "south"},
    {at = 25, kind = "Kamikaze", count = 3, edge = "south"},
    {at = 40, kind = "Psychic", count = 2, edge = "east"},
    {at = 60, kind = "Bomber", count = 3, edge = "west"},
    {at = 80, kind = "Ninja", count = 4, edge = "north"},
    {at = 100, kind = "Driller", count = 4, edge = "east"},
    {at = 120, kind = "Basic", count = 8, edge = "south"},
    {at = 140, kind = "Ninja", count = 5, edge = "west"},
    {at = 160, kind = "Bomber", count = 6, edge = "north"},
  },
  survive = 60,
  next = "Scripts/Levels/Level4.lua",
})
