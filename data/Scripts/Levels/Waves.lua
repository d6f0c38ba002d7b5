-- The rules every level shares: waves of Zorblins on the game clock, the credits and the kill
-- target, and the end of the level. A level script fills a table and calls Waves.Start with it:
--   credits, kills    the credits at the start and the kill target
--   traps             the traps the player may drop (every other is disabled)
--   waves             {at = game seconds, kind = archetype, count = n, edge = "north" ...}
--   survive           seconds after the last wave's drop by which the field must be clear
--   next              the script of the next level, for the menus after a victory
-- Winning: the kill target reached, or every wave sent and no Zorblin left. Losing: the tower's
-- hit points (TowerHP, published by the tower) at 0.
Waves = {}

-- Where each side's drops come down, 130 units out from the tower (a walk of about a minute and
-- a half for a Basic), and the way the drops spread along it.
local edges = {
  north = {x = 256, z = 386, dx = 1, dz = 0},
  south = {x = 256, z = 126, dx = 1, dz = 0},
  east = {x = 386, z = 256, dx = 0, dz = 1},
  west = {x = 126, z = 256, dx = 0, dz = 1},
}

-- The drops of one wave spread along the edge, 12 units apart, around its middle.
local function Drop(wave)
  local e = edges[wave.edge] or edges.north
  for i = 1, wave.count do
    local offset = (i - (wave.count + 1) / 2) * 12
    D.CreateAt(wave.kind, Vector3(e.x + e.dx * offset, 0, e.z + e.dz * offset))
  end
  Waves.sent = Waves.sent + wave.count
  D.Mes("Wave " .. Waves.next .. ": " .. wave.count .. " " .. wave.kind .. " from the " .. wave.edge)
end

function Waves.Start(level)
  Waves.level = level
  Waves.next = 1
  Waves.sent = 0
  D.SetPoints(level.credits)
  D.SetMaxKills(level.kills)
  D.DisableTrapAll()
  for _, trap in ipairs(level.traps) do D.EnableTrap(trap) end
  NextLevel = level.next
  D.SetGameState(InLevel)
  DUpdate = Waves.Update
end

function Waves.Update()
  local level = Waves.level
  if not level or GameState ~= InLevel then return end
  local waves = level.waves
  while Waves.next <= #waves and GameTime >= waves[Waves.next].at do
    Drop(waves[Waves.next])
    Waves.next = Waves.next + 1
  end
  if TowerHP ~= nil and TowerHP <= 0 then
    D.Mes("The tower has fallen")
    D.SetGameState(Defeat)
  elseif Kills >= level.kills then
    D.Mes("Kill target reached")
    D.SetGameState(Victory)
  elseif Waves.next > #waves and NumZorblins == 0 and GameTime >= waves[#waves].at + level.survive then
    D.Mes("Every wave survived")
    D.SetGameState(Victory)
  end
end
