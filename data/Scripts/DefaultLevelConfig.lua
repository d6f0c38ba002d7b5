-- Runs before every level script: speech on, traps may be dropped, the walking speed of the
-- rules, and the day starting at dawn.
D.ZorblinSpeech(true)
D.ActivateTrapDrop()
D.SetZorSpeed(10)
D.SetLightTime(0)
