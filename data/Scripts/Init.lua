-- Runs first whenever the script state is made: at start and after every restart.
-- The engine calls DUpdate once a turn; scripts replace it with their own.
function DUpdate()
end

-- The post-process effects the graphics calls by name each frame.
dofile("Scripts/PostEffects.lua")

-- The pop-up messages of the tower and the satellite.
dofile("Scripts/TextPopup.lua")
