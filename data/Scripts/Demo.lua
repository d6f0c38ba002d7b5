-- The demonstration window: one widget of every kind. Its commands say in the log what came in.
D.Create("Data\\DemoWindow.xml")
function DemoClicked() D.Mes("Demo: button pressed") end
function DemoIcon(n) D.Mes("Demo: icon " .. tostring(n)) end
function DemoChecked(on) D.Mes("Demo: checked " .. tostring(on)) end
function DemoTyped(text) D.Mes("Demo: typed " .. text) end
function DemoChosen(item, index) D.Mes("Demo: chose " .. item .. " " .. tostring(index)) end
function DemoSlid(value) D.Mes("Demo: slider " .. tostring(value)) end
function DemoImage() D.Mes("Demo: image pressed") end
function DemoMap(v) D.Mes("Demo: map pressed") end
