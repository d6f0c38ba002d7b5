-- A scripted player for the whole-game runs of the shipped levels. It plays as a person would:
-- it watches each wave come down and answers it with traps dropped across that wave's lane,
-- between the drop and the tower, bought only with the credits it has (checked and charged by
-- AttemptTrapDrop, as the hand's drops are), one drop every half second, and what it cannot yet
-- afford waits for the credits kills bring. Player.Start(kit) takes the kit: the rows to lay
-- across a lane, each {trap = name, out = distance from the tower, across = {offsets}}, laid in
-- order; a lane is laid once, however many waves walk it. Player.Turn() runs once a turn.
Player = {}

-- The lanes as the waves walk them: from the tower at the centre toward each side's drops.
local lanes = {
  north = {dx = 0, dz = 1},
  south = {dx = 0, dz = -1},
  east = {dx = 1, dz = 0},
  west = {dx = -1, dz = 0},
}
local centre = {x = 256, z = 256}

function Player.Start(kit)
  Player.kit = kit
  Player.answered = 0  -- waves seen so far
  Player.queue = {}    -- drops waiting for credits, in order
  Player.laid = {}     -- lanes already laid
  Player.placed = 0
  Player.spent = 0
  Player.nextDrop = 0
end

-- Every row of the kit across the lane, nearest the drop first: those meet the wave first.
local function Lay(edge)
  local lane = lanes[edge]
  if not lane or Player.laid[edge] then return end
  Player.laid[edge] = true
  for _, row in ipairs(Player.kit) do
    for _, off in ipairs(row.across) do
      local x = centre.x + lane.dx * row.out - lane.dz * off
      local z = centre.z + lane.dz * row.out + lane.dx * off
      -- A trap that must face a way faces along the lane, away from the tower.
      table.insert(Player.queue, {trap = row.trap, x = x, z = z, fx = lane.dx, fz = lane.dz})
    end
  end
end

function Player.Turn()
  if not Waves or not Waves.level or GameState ~= InLevel then return end
  -- A wave is seen as soon as it is sent: its parachutes show where it will walk.
  while Player.answered < Waves.next - 1 do
    Player.answered = Player.answered + 1
    Lay(Waves.level.waves[Player.answered].edge)
  end
  if GameTime < Player.nextDrop then return end
  local want = Player.queue[1]
  if not want then return end
  local cost = D.GetTrapCost(want.trap)
  if Points < cost then return end
  table.remove(Player.queue, 1)
  Player.nextDrop = GameTime + 0.5
  -- A drop refused with the credits at hand means the tiles are taken: the lane has it already.
  if D.AttemptTrapDrop(want.trap, Vector3(want.x, 0, want.z), Vector3(want.fx, 0, want.fz)) then
    Player.placed = Player.placed + 1
    Player.spent = Player.spent + cost
  end
end
