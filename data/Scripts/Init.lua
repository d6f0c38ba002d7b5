-- Runs first whenever the script state is made: at start and after every restart.
-- The engine calls DUpdate once a turn; scripts replace it with their own.
function DUpdate()
end

-- The post-process effects the graphics calls by name each frame.
dofile("Scripts/PostEffects.lua")

-- The pop-up messages of the tower and the satellite.
dofile("Scripts/TextPopup.lua")

-- The player's screens. The pop-up messages of the tower and the satellite show on the HUD's
-- "PopupText" (ShowTextPopup is what Scripts/TextPopup.lua hands them to); the game code calls
-- OpenInGame and ResumeGame when Esc is pressed during play; the menu and HUD buttons name the
-- other functions here.
Popup = nil

function ShowTextPopup(text, colour, timing)
	local hud = D.GetCogName("HUD")
	if not hud.IsValid() then return end
	hud.Message("PopupText", "SetText", text)
	Popup = {start = CoreTime or 0, r = colour.r, g = colour.g, b = colour.b, a = colour.a,
		fadeIn = timing[1], hold = timing[2], fadeOut = timing[3]}
	PopupUpdate()
end

-- Fades the popup text in, holds it and fades it out, on real time (it shows while paused).
function PopupUpdate()
	if not Popup or not CoreTime then return end
	local hud = D.GetCogName("HUD")
	if not hud.IsValid() then
		Popup = nil
		return
	end
	local t = CoreTime - Popup.start
	if t > Popup.fadeIn + Popup.hold + Popup.fadeOut then
		hud.Message("PopupText", "SetText", "")
		Popup = nil
		return
	end
	local alpha = 1
	if t < Popup.fadeIn then
		alpha = t / Popup.fadeIn
	elseif t > Popup.fadeIn + Popup.hold then
		alpha = 1 - (t - Popup.fadeIn - Popup.hold) / Popup.fadeOut
	end
	hud.SetColor("PopupText", Color(Popup.r, Popup.g, Popup.b, Popup.a * alpha))
end

function DUpdate()
	PopupUpdate()
end

-- The in-game menu: the game stands while it is open.
function OpenInGame()
	local menu = D.GetCogName("MainMenu")
	if not menu.IsValid() then return end
	D.SetPause(true)
	D.SetCursorActive(false)
	D.OnlyShowMouseOnGui(false)
	menu.Message("InGameWindow", "Show", "")
end

function ResumeGame()
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.Message("InGameWindow", "Hide", "") end
	D.SetPause(false)
	D.SetCursorActive(true)
	D.OnlyShowMouseOnGui(true)
end

-- The start window's buttons.
-- A new game starts at the first level.
function StartGame()
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.CloseWindow("StartWindow") end
	D.LogicCreateLevel("Scripts/Levels/Level1.lua")
end

function QuitGame()
	D.exit()
end

-- Leaves the running level for the start window.
function QuitToMenu()
	D.SetGameState(QuitLevel)
	D.SetCursorActive(false)
	D.OnlyShowMouseOnGui(false)
	D.SetPause(false)
	for _, name in ipairs({"HUD", "Cursor", "Camera", "Level"}) do
		local cog = D.GetCogName(name)
		if cog.IsValid() then cog.Destroy() end
	end
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then
		menu.Message("InGameWindow", "Hide", "")
		menu.Message("GameOverWindow", "Hide", "")
		menu.OpenWindow("StartWindow", true)
	end
	D.ActivateBackground(0)
end

-- The Zorblin viewer page.
function OpenViewer()
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.OpenWindow("ViewerWindow", true) end
end

function CloseViewer()
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.OpenWindow("StartWindow", true) end
end

function ViewerStatusSelect(status, index)
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.ZorblinTextureSelect(status) end
end

-- The HUD's trap list selects like a trap button.
function ComboTrapSelect(trap, index)
	local hud = D.GetCogName("HUD")
	if hud.IsValid() then hud.TrapSelect(trap) end
end
