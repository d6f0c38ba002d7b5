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

-- The levels. BeginLevel is the one way the menus start a level: the running level's rules
-- (Waves.level, from Scripts/Levels/Waves.lua) carry the script they came from, which Restart
-- goes by; "Next level" goes by the NextLevel the rules name. Whatever is left of a level goes
-- first, and the new one starts a turn later, once the old cogs are deleted: until then they
-- answer to their names ("Tower", "Level"), which the check of the new level reads, and the old
-- height map, deleted after a new one came, would leave the new level without its ground.
-- Scripts that replace DUpdate call LevelTurn from theirs (Waves.Start keeps the one before).

-- What a level brings: its named cogs and the groups of what stands and moves on it. The marks,
-- parachutes and bubbles follow their Zorblins out.
local levelCogs = {"HUD", "Cursor", "Camera", "Level", "Satellite"}
local levelGroups = {"zorblins", "traps", "walls", "tower", "doodads", "bombs", "Effects"}
PendingLevel = nil

-- Takes the running level's cogs away (they go at the end of the turn) and stops its rules.
function ClearLevel()
	for _, name in ipairs(levelCogs) do
		local cog = D.GetCogName(name)
		if cog.IsValid() then cog.Destroy() end
	end
	for _, group in ipairs(levelGroups) do D.DestroyGroup(group) end
	if Waves then Waves.level = nil end
	Popup = nil
	D.SetGameState(QuitLevel)
	D.SetCursorActive(false)
	D.OnlyShowMouseOnGui(false)
	D.SetPause(false)
end

-- The start window over the menu picture, every other menu window hidden.
function ShowStartWindow()
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then
		for _, window in ipairs({"InGameWindow", "GameOverWindow", "ViewerWindow", "SettingsWindow"}) do
			menu.Message(window, "Hide", "")
		end
		menu.OpenWindow("StartWindow", true)
	end
	D.ActivateBackground(0)
end

function BeginLevel(script)
	if not script then return end
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then
		menu.CloseWindow("StartWindow")
		menu.Message("InGameWindow", "Hide", "")
		menu.Message("GameOverWindow", "Hide", "")
	end
	ClearLevel()
	-- Two updates: the turn this was asked in may not have reached its own update yet.
	PendingLevel = {script = script, updates = 2}
end

-- A level that did not come up whole (its script missing or failing, its level cog or list
-- unreadable, no tower) is taken away again and the start window comes back; the causes are in
-- the log before the error entry this raises, which ends the update it is raised in.
local function LevelCameUp()
	return D.GetCogName("Level").IsValid() and D.GetCogName("Tower").IsValid() and Waves ~= nil and Waves.level ~= nil
end

function LevelTurn()
	if not PendingLevel then return end
	PendingLevel.updates = PendingLevel.updates - 1
	if PendingLevel.updates > 0 then return end
	local script = PendingLevel.script
	PendingLevel = nil
	if Waves then Waves.level = nil end
	D.LogicCreateLevel(script)
	if LevelCameUp() then
		Waves.level.script = script
		return
	end
	ClearLevel()
	ShowStartWindow()
	error("Level not started: " .. script .. "; back to the start window", 0)
end

-- The HUD's tool tip: the description of the widget under the pointer (a trap button gives its
-- name, cost and description) above the trap bar.
ToolTipShown = nil

function ToolTipUpdate()
	local hud = D.GetCogName("HUD")
	if not hud.IsValid() then
		ToolTipShown = nil
		return
	end
	local text = ""
	if GuiObjectOver and GuiObjectOver ~= "" then text = hud.GetDescription(GuiObjectOver) or "" end
	if text ~= ToolTipShown then
		hud.Message("TrapToolTip", "SetText", text)
		-- The tip's panel shows only while it has something to say.
		hud.Message("TrapToolTipWindow", text == "" and "Hide" or "Show", "")
		ToolTipShown = text
	end
end

function DUpdate()
	PopupUpdate()
	ToolTipUpdate()
	LevelTurn()
end

-- The start window's buttons. A new game starts at the first level.
function StartGame()
	BeginLevel("Scripts/Levels/Level1.lua")
end

function QuitGame()
	D.exit()
end

-- The in-game menu's restart: the running level from its start.
function RestartLevel()
	local script = Waves and Waves.level and Waves.level.script
	if not script then
		D.Mes("Restart: no level started from the menus is running")
		return
	end
	BeginLevel(script)
end

-- The game-over window's "Next level", after a victory.
function StartNextLevel()
	if NextLevel then BeginLevel(NextLevel) end
end

-- Leaves the running level for the start window.
function QuitToMenu()
	PendingLevel = nil
	ClearLevel()
	ShowStartWindow()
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

-- The settings window. The settings record (screen size, full screen, vertical sync,
-- anti-aliasing, shadows, Zorblin speech) is read when the window opens and changed on Apply; the
-- volumes and the music change at once. Nothing writes them to a file: they last for the run.
local screenSizes = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}}
Settings = nil
SettingsSizes = nil

local function SizeText(w, h) return w .. " x " .. h end

local function ShowVolumes(menu)
	menu.Message("MusicVolumeText", "SetText", "Music volume " .. D.GetMusicVolume())
	menu.Message("SoundVolumeText", "SetText", "Sound volume " .. D.GetSoundVolume())
end

-- The window's widgets from the record being edited.
local function ShowSettings(menu)
	-- The list offers the usual sizes and the one in use, whatever it is.
	local sizes, selected = {}, nil
	for i, s in ipairs(screenSizes) do
		table.insert(sizes, s)
		if s[1] == Settings.ScreenWidth and s[2] == Settings.ScreenHeight then selected = i end
	end
	if not selected then
		table.insert(sizes, {Settings.ScreenWidth, Settings.ScreenHeight})
		selected = #sizes
	end
	SettingsSizes = sizes
	menu.Message("SettingsScreenSize", "ClearData", "")
	for _, s in ipairs(sizes) do menu.Message("SettingsScreenSize", "AddData", SizeText(s[1], s[2])) end
	menu.Message("SettingsScreenSize", "SetIndex", tostring(selected - 1))
	local boxes = {SettingsFullscreen = Settings.Fullscreen, SettingsVsync = Settings.Vsync,
		SettingsAntiAliasing = Settings.AntiAliasing, SettingsShadows = Settings.Shadows,
		SettingsSpeech = Settings.ZorblinSpeech}
	for name, on in pairs(boxes) do menu.Message(name, on and "Check" or "Uncheck", "") end
	ShowVolumes(menu)
end

function OpenSettings()
	local menu = D.GetCogName("MainMenu")
	if not menu.IsValid() then return end
	Settings = InitConfigCopy(D.GetSettings())
	ShowSettings(menu)
	menu.OpenWindow("SettingsWindow", true)
end

function SettingsScreenSize(item, index)
	local s = Settings and SettingsSizes and SettingsSizes[index + 1]
	if not s then return end
	Settings.ScreenWidth = s[1]
	Settings.ScreenHeight = s[2]
end

function SettingsFullscreen(on) if Settings then Settings.Fullscreen = on end end
function SettingsVsync(on) if Settings then Settings.Vsync = on end end
function SettingsAntiAliasing(on) if Settings then Settings.AntiAliasing = on end end
function SettingsShadows(on) if Settings then Settings.Shadows = on end end
function SettingsSpeech(on) if Settings then Settings.ZorblinSpeech = on end end

-- The sliders give a fraction; the volumes run 0 to 255.
function SettingsMusicVolume(fraction)
	D.SetMusicVolume(math.floor(fraction * 255 + 0.5))
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then ShowVolumes(menu) end
end

function SettingsSoundVolume(fraction)
	D.SetSoundVolume(math.floor(fraction * 255 + 0.5))
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then ShowVolumes(menu) end
end

function MusicPlay() D.PlayMusic() end
function MusicStop() D.StopMusic() end
function MusicNext() D.PlayNextSong() end

function ApplySettings()
	if not Settings then return end
	D.ChangeSettings(Settings)
	-- What the device took (a refused change is put back).
	Settings = InitConfigCopy(D.GetSettings())
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then ShowSettings(menu) end
	D.Mes("Settings: " .. SizeText(Settings.ScreenWidth, Settings.ScreenHeight) ..
		" full screen " .. tostring(Settings.Fullscreen) .. " vsync " .. tostring(Settings.Vsync) ..
		" anti-aliasing " .. tostring(Settings.AntiAliasing) .. " shadows " .. tostring(Settings.Shadows) ..
		" speech " .. tostring(Settings.ZorblinSpeech))
end

-- Back: what was not applied is dropped.
function CloseSettings()
	Settings = nil
	local menu = D.GetCogName("MainMenu")
	if menu.IsValid() then menu.OpenWindow("StartWindow", true) end
end

-- The HUD's trap list selects like a trap button.
function ComboTrapSelect(trap, index)
	local hud = D.GetCogName("HUD")
	if hud.IsValid() then hud.TrapSelect(trap) end
end
