-- Level 2: Drillers dig under walls and Kamikazes run at the tower; the Fan and the Spring join
-- the cheap traps.
D.Create("Data/Maps/Level2.xml")
-- The shared camera file looks south, away from the tower: face it north over the tower.
local camera = D.Create("Data/Camera.xml")
camera.SetPosition(Vector3(256, 70, 175))
camera.SetDirection(Vector3(0, -0.65, 0.76))
dofile("Scripts/Levels/Waves.lua")
Waves.Start({
  credits = 200,
  kills = 25,
  traps = {"Pit", "Axe", "Hammer", "Fan", "Spring"},
  waves = {
    {at = 5, kind = "Basic", count = 4, edge = "north"},
    {at = 25, kind = "Driller", count = 3, edge = "east"},
    {at = 45, kind = "Basic", count = 5, edge = "south"},
    {at = 70, kind = "Kamikaze", count = 3, edge = "west"},
    {at = 95, kind = "Basic", count = 6, edge = "north"},
    {at = 120, kind = "Driller", count = 4, edge = "south"},
  },
  survive = 60,
  next = "Scripts/Levels/Level3.lua",
})
