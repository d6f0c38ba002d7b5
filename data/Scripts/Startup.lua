-- Runs at the end of start-up and again after every restart.
D.Mes("Base Zorblins: engine started")

-- The main menu: only its start window shows (the widget file's script runs before the cog has
-- its name, so the other windows are closed here); its panel slides in.
GameScreens = true
MainMenu = D.Create("Data/MainMenu.xml")
for _, window in ipairs({"InGameWindow", "GameOverWindow", "ViewerWindow", "SettingsWindow"}) do
	MainMenu.Message(window, "Hide", "")
end
MainMenu.AnimateMenu()
D.SetCursorActive(false)
D.OnlyShowMouseOnGui(false)
