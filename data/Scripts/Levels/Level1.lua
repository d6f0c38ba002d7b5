-- Level 1, the lesson: a few Basic Zorblins from the north, then the east and west; three cheap
-- traps to stop them. Win by killing twelve, or by outlasting the three waves. The first wave
-- strikes the tower about a minute in, the next ones fifty seconds apart, so there is time to buy
-- and drop the first traps; left alone, the tower still stands for minutes.
D.Create("Data/Maps/Level1.xml")
-- The shared camera file looks south, away from the tower: face it north over the tower.
local camera = D.Create("Data/Camera.xml")
camera.SetPosition(Vector3(256, 70, 175))
camera.SetDirection(Vector3(0, -0.65, 0.76))
dofile("Scripts/Levels/Waves.lua")
Waves.Start({
  credits = 150,
  kills = 12,
  traps = {"Pit", "Axe", "Hammer"},
  waves = {
    {at = 25, kind = "Basic", count = 3, edge = "north"},
    {at = 75, kind = "Basic", count = 4, edge = "east"},
    {at = 125, kind = "Basic", count = 5, edge = "west"},
  },
  survive = 60,
  next = "Scripts/Levels/Level2.lua",
})
