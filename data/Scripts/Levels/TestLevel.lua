-- The small test level: its level cog loads the map and its tile flags; the game is then on.
D.Create("Data/Maps/TestLevel.xml")
D.SetGameState(InLevel)
