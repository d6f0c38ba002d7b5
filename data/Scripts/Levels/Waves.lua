-- The rules every level shares: waves of Zorblins on the game clock, the credits and the kill
-- target, and the end of the level. A level script fills a table and calls Waves.Start with it:
--   credits, kills    the credits at the start and the kill target
--   traps             the traps the player may drop (every other is disabled)
--   waves             {at = game seconds, kind = archetype, count = n, edge = "north" ...}
--   survive           seconds after the last wave's drop by which the field must be clear
--   next              the script of the next level, for the menus after a victory
-- The menus (Scripts/Init.lua) start levels and mark the running rules with the script they came
-- from (Waves.level.script).
-- Winning: the kill target reached, or every wave sent and no Zorblin left. Losing: the tower's
-- hit points (TowerHP, published by the tower) at 0. With the game's screens the level brings the
-- hand and the HUD, and its end opens the game-over window with the statistics.
Waves = Waves or {}

-- Where each side's drops come down, 130 units out from the tower (about 15 s under the parachute
-- and a walk of about 15 s for a Basic), and the way the drops spread along it.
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

-- The player's hand and HUD, when the game runs with its screens (the headless world tests start
-- levels without them); the menu picture makes way for the scene.
local function Screens()
  if not GameScreens then return end
  D.ActivateBackground(-1)
  D.Create("Data/Cursor.xml")
  local hud = D.Create("Data/HUD.xml")
  hud.EnterLevel()
  hud.Message("LevelVictoryConditionWindow", "Hide", "")
  D.SetCursorActive(true)
  D.OnlyShowMouseOnGui(true)
end

-- The end of the level, however it came (the rules below or the commands "Win" and "Lose"): the
-- game-over window with its title and statistics; the next level is offered after a victory
-- when there is one.
local function GameOver(state)
  if not GameScreens then return end
  local menu = D.GetCogName("MainMenu")
  if not menu.IsValid() then return end
  D.SetCursorActive(false)
  D.OnlyShowMouseOnGui(false)
  D.UpdateGameOverStats()
  menu.Message("GameOverTitle", "SetText", state == Victory and "YOU WON!" or "YOU LOST!")
  menu.Message("GameOverWindow", "Show", "")
  if state == Victory and NextLevel then
    menu.Message("GameOverNext", "Show", "")
    menu.SetGuiPosition("GameOverBack", Vector3(-0.27, -0.49, 0))
  else
    -- Alone, "Main menu" takes the middle.
    menu.Message("GameOverNext", "Hide", "")
    menu.SetGuiPosition("GameOverBack", Vector3(0, -0.49, 0))
  end
end

local function Finish(state, why)
  D.Mes(why)
  D.SetGameState(state)
end

function Waves.Start(level)
  Waves.level = level
  Waves.next = 1
  Waves.sent = 0
  Waves.over = false
  Waves.playing = false
  D.SetPoints(level.credits)
  D.SetMaxKills(level.kills)
  D.DisableTrapAll()
  for _, trap in ipairs(level.traps) do D.EnableTrap(trap) end
  NextLevel = level.next
  Screens()
  D.SetGameState(InLevel)
  -- The update that ran before the level (the pop-up texts of Init.lua) goes on beside it.
  if DUpdate ~= Waves.Turn then Waves.before = DUpdate end
  DUpdate = Waves.Turn
end

-- Made once: every level runs this file again, and the turn must stay the one function the
-- update that ran before is told apart from.
if not Waves.Turn then
  function Waves.Turn()
    if Waves.before then Waves.before() end
    Waves.Update()
  end
end

function Waves.Update()
  local level = Waves.level
  if not level then return end
  -- The published state may still be the last level's for a turn after a start: only an end seen
  -- after this level's play counts.
  if GameState == InLevel then Waves.playing = true end
  if GameState ~= InLevel then
    if Waves.playing and not Waves.over and (GameState == Victory or GameState == Defeat) then
      Waves.over = true
      GameOver(GameState)
    end
    return
  end
  local waves = level.waves
  while Waves.next <= #waves and GameTime >= waves[Waves.next].at do
    Drop(waves[Waves.next])
    Waves.next = Waves.next + 1
  end
  if TowerHP ~= nil and TowerHP <= 0 then
    Finish(Defeat, "The tower has fallen")
  elseif Kills >= level.kills then
    Finish(Victory, "Kill target reached")
  elseif Waves.next > #waves and NumZorblins == 0 and GameTime >= waves[#waves].at + level.survive then
    Finish(Victory, "Every wave survived")
  end
end
