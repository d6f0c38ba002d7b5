-- The program's side of a run driven through tests/common/DrivenProgram.h: the captures and the
-- end the test asks for by writing files into the data folder. Called from the run's DUpdate.
DrivenRun = {}

local shots = 0

-- Takes a capture when the test wrote a new number to shot.txt; answers that number, nil when
-- none was asked for.
function DrivenRun.Shot()
  local shot = io.open("shot.txt", "r")
  if not shot then return nil end
  local wanted = tonumber(shot:read("*l")) or 0
  shot:close()
  if wanted <= shots then return nil end
  shots = wanted
  D.ScreenCap()
  return shots
end

-- Ends the program once the test wrote end.txt.
function DrivenRun.EndWhenAsked()
  local stop = io.open("end.txt", "r")
  if stop then
    stop:close()
    D.exit()
  end
end
