-- Runs before every level script: traps may be dropped, the walking speed of the rules, and the
-- day starting at dawn. Zorblin speech is the player's setting and is left as it is.
D.ActivateTrapDrop()
D.SetZorSpeed(10)
D.SetLightTime(0)
