-- The arena: 512 x 512 units of gentle hills, 128 x 128 tiles of 4, with three rock outcrops
-- and a pond nothing walks into; the tower's 4 x 4 tiles at the centre (62-65) are left free.
-- The level cog brings the height map, the terrain and the tile flags; the camera starts south
-- of the centre looking north over it.
D.Create("Data/Maps/Arena.xml")
D.Create("Data/Camera.xml")

-- The rules of the round: credits to spend on traps, and the kills shown as the target.
D.SetPoints(500)
D.SetMaxKills(100)

-- The tower: placed on the free 4 x 4 tiles at the centre (world 256, 256) once it exists.

-- The Zorblins: spawners and squads at the map's edges once they exist.

-- The traps the player may drop once they exist (EnableTrap / DisableTrap).

D.SetGameState(InLevel)

-- The player: the hand and the HUD, when the game runs with its screens (the headless world
-- tests start the level without them). The menu picture makes way for the scene.
if GameScreens then
	D.ActivateBackground(-1)
	D.Create("Data/Cursor.xml")
	local hud = D.Create("Data/HUD.xml")
	hud.EnterLevel()
	hud.Message("LevelVictoryConditionWindow", "Hide", "")
	D.SetCursorActive(true)
	D.OnlyShowMouseOnGui(true)
end
