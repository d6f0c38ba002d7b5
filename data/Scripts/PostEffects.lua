-- Post-process effects: each function is named after its effect ("PostP MonoChrome") and runs
-- once a frame, after the scene was drawn into buffer 1. The last pass must write buffer 0,
-- the back buffer.

-- The picture in shades of grey.
function MonoChrome()
  D.DoPostPass("MonoChrome", 1, 1, 0)
end

-- A soft glow: a quarter-size copy blurred and added over the picture.
function Glow()
  D.DoPostPass("Display", 1, 1, 2)
  D.BlurBuffer(2, 3)
  D.DoPostPass("Glow", 1, 2, 0)
end
