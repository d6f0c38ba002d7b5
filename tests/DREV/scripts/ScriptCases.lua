-- Script value types and the conversions of D, one case a row: a name, a function giving the
-- value, and the value expected, or err = text the error message must contain.
-- Results go back to the test through D.TestCaseResult(name, passed, detail).

local NIL = {}  -- expected nil
local eps = 1e-5

local function v3(x, y, z) return Vector3(x, y, z) end
local big = string.rep("ab", 100)  -- 200 characters

local cases = {
  -- rVector3
  {"Vector3 missing z is 0", function() return Vector3(1, 2).z end, 0},
  {"Vector3 keeps x", function() return Vector3(1, 2).x end, 1},
  {"Vector3 of nothing", function() local v = Vector3() return v.x + v.y + v.z end, 0},
  {"first character only: xyz reads x", function() return v3(7, 8, 9).xyz end, 7},
  {"numeric index 2 reads z", function() return v3(7, 8, 9)[2] end, 9},
  {"numeric index 0 reads x", function() return v3(7, 8, 9)[0] end, 7},
  {"Mag of (3, 4, 0)", function() return v3(3, 4, 0).Mag end, 5},
  {"Norm with a colon", function() local v = v3(0, 3, 4) v:Norm() return v.z end, 0.8},
  {"Norm with a dot", function() local v = v3(0, 0, 2) v.Norm(v) return v.z end, 1},
  {"Norm returns nothing", function() local v = v3(1, 0, 0) return select("#", v:Norm()) end, 0},
  {"Norm of zero stays zero", function() local v = v3(0, 0, 0) v:Norm() return v.Mag end, 0},
  {"unknown vector key is nil", function() return v3(1, 2, 3).foo end, NIL},
  {"writing a component", function() local v = v3(1, 2, 3) v.y = 5 return v.y end, 5},
  {"writing by index", function() local v = v3(1, 2, 3) v[2] = 6 return v.z end, 6},
  {"writing an unknown key does nothing", function() local v = v3(1, 2, 3) v.q = 5 return v.q end, NIL},
  {"writing a non-number is a type error", function() local v = v3() v.x = "a" end, err = "number expected"},
  {"a + b", function() return (v3(1, 2, 3) + v3(4, 5, 6)).z end, 9},
  {"a - b", function() return (v3(1, 2, 3) - v3(4, 5, 7)).z end, -4},
  {"v * 2 doubles", function() return (v3(1, 2, 3) * 2).y end, 4},
  {"v / 2 halves", function() return (v3(1, 2, 3) / 2).z end, 1.5},
  {"v / 0 is infinite", function() return (v3(1, 2, 3) / 0).x == math.huge end, true},
  {"a result is a new value", function() local a = v3(1, 1, 1) local b = a * 2 b.x = 9 return a.x end, 1},
  {"2 * v is a type error", function() return 2 * v3(1, 2, 3) end, err = "rVector3 expected"},
  {"v + 2 is a type error", function() return v3(1, 2, 3) + 2 end, err = "rVector3 expected"},
  {"v * v is a type error", function() return v3(1, 2, 3) * v3(1, 2, 3) end, err = "number expected"},
  {"Vector3 of a table is a type error", function() return Vector3({}) end, err = "number expected"},

  -- rColor
  {"Color of nothing has alpha 0", function() return Color().a end, 0},
  {"Color keys", function() local c = Color(0.25, 0.5, 0.75, 1) return c.r + c.g + c.b end, 1.5},
  {"Color index 3 reads alpha", function() return Color(0, 0, 0, 0.5)[3] end, 0.5},
  {"Color first character: alpha", function() return Color(0, 0, 0, 0.5).alpha end, 0.5},
  {"unknown colour key is nil", function() return Color(1, 1, 1, 1).foo end, NIL},
  {"writing a colour channel", function() local c = Color() c.g = 0.5 return c[1] end, 0.5},
  {"colour has no arithmetic", function() return Color() + Color() end, err = "arithmetic"},

  -- rQuat
  {"q.w", function() return Quat(0.5, 1, 2, 3).w end, 0.5},
  {"q[3] reads w", function() return Quat(0.5, 1, 2, 3)[3] end, 0.5},
  {"q[0] reads x", function() return Quat(0.5, 1, 2, 3)[0] end, 1},
  {"q.z", function() return Quat(0.5, 1, 2, 3).z end, 3},
  {"Quat of nothing is all zero", function() local q = Quat() return q.w + q.x + q.y + q.z end, 0},
  {"unknown quat key is nil", function() return Quat(1, 0, 0, 0).foo end, NIL},
  {"writing a quat component", function() local q = Quat() q.w = 2 return q[3] end, 2},
  {"AxisAngle half turn: w", function() return AxisAngle(v3(0, 1, 0), math.pi).w end, 0},
  {"AxisAngle half turn: y", function() return AxisAngle(v3(0, 1, 0), math.pi).y end, 1},
  {"AxisAngle keeps the axis length", function() return AxisAngle(v3(0, 2, 0), math.pi).y end, 2},
  {"AxisAngle without an angle", function() return AxisAngle(v3(1, 0, 0)).w end, 1},
  {"AxisAngle of a number is a type error", function() return AxisAngle(5) end, err = "rVector3 expected"},
  {"FromDirection matches the engine",
   function()
     local q, e = FromDirection(v3(1, 1, 0)), D.TestFromDirection(v3(1, 1, 0))
     return math.abs(q.w - e.w) + math.abs(q.x - e.x) + math.abs(q.y - e.y) + math.abs(q.z - e.z)
   end, 0},
  {"FromDirection of a colour is a type error", function() return FromDirection(Color()) end, err = "rVector3 expected"},
  {"identity quat reaches the engine as identity", function() return D.TestIsIdentity(Quat(1, 0, 0, 0)) end, true},
  {"other quat is not identity", function() return D.TestIsIdentity(Quat(0, 1, 0, 0)) end, false},

  -- RandVector: the engine's random direction about +Y, drawn from the engine's generator
  {"RandVector is a unit vector", function() return RandVector().Mag end, 1},
  {"RandVector matches the engine's draw",
   function() D.TestSeed(7) local a = RandVector() D.TestSeed(7) return (a - D.TestRandCone()).Mag end, 0},
  {"RandVector draws anew each call", function() D.TestSeed(7) return (RandVector() - RandVector()).Mag > 0 end, true},

  -- rConfig
  {"GameConfig width", function() return GameConfig().ScreenWidth end, 800},
  {"GameConfig height", function() return GameConfig().ScreenHeight end, 600},
  {"GameConfig quality", function() return GameConfig().Quality end, 3},
  {"GameConfig flags",
   function()
     local c = GameConfig()
     return tostring(c.Vsync) .. tostring(c.Fullscreen) .. tostring(c.AntiAliasing) ..
            tostring(c.ZorblinSpeech) .. tostring(c.Shadows)
   end, "truefalsefalsetruetrue"},
  {"unknown config key is nil", function() return GameConfig().Width end, NIL},
  {"config keys are case-sensitive", function() return GameConfig().vsync end, NIL},
  {"Vsync = 0 stores true", function() local c = GameConfig() c.Vsync = false c.Vsync = 0 return c.Vsync end, true},
  {"Shadows = nil stores false", function() local c = GameConfig() c.Shadows = nil return c.Shadows end, false},
  {"Quality = 2.9 stores 2", function() local c = GameConfig() c.Quality = 2.9 return c.Quality end, 2},
  {"Quality = -2.9 stores -2", function() local c = GameConfig() c.Quality = -2.9 return c.Quality end, -2},
  {"a number key needs a number", function() local c = GameConfig() c.Quality = "high" end, err = "number expected"},
  {"InitConfigCopy copies", function() local c = GameConfig() c.ScreenWidth = 1024 return InitConfigCopy(c).ScreenWidth end, 1024},
  {"InitConfigCopy is a copy",
   function() local c = GameConfig() local d = InitConfigCopy(c) d.Quality = 1 return c.Quality end, 3},
  {"InitConfigCopy of a vector is a type error", function() return InitConfigCopy(v3()) end, err = "rConfig expected"},

  -- D: conversions by the command's signature
  {"int round trip", function() return D.TestEchoInt(42) end, 42},
  {"int -1 arrives as -1", function() return D.TestEchoInt(-1) end, -1},
  {"int truncates toward zero", function() return D.TestEchoInt(-2.9) end, -2},
  {"int 2^31 wraps", function() return D.TestEchoInt(2 ^ 31) end, -2147483648},
  {"int beyond 64 bits saturates then wraps", function() return D.TestEchoInt(1e30) end, -1},
  {"int of nil is 0", function() return D.TestEchoInt() end, 0},
  {"int of a numeric text", function() return D.TestEchoInt("12") end, 12},
  {"int of a table is 0", function() return D.TestEchoInt({}) end, 0},
  {"uint 2^31 stays positive", function() return D.TestEchoUint(2 ^ 31) end, 2147483648},
  {"uint 2^32 - 1", function() return D.TestEchoUint(2 ^ 32 - 1) end, 4294967295},
  {"uint 2^32 + 5 wraps to 5", function() return D.TestEchoUint(2 ^ 32 + 5) end, 5},
  {"uint -1 wraps", function() return D.TestEchoUint(-1) end, 4294967295},
  {"uint of NaN is 0", function() return D.TestEchoUint(0 / 0) end, 0},
  {"float", function() return D.TestEchoFloat(0.5) end, 0.5},
  {"float of nil is 0", function() return D.TestEchoFloat() end, 0},
  {"double keeps its digits", function() return D.TestEchoDouble(1 / 3) == 1 / 3 end, true},
  {"byte keeps the low 8 bits", function() return D.TestEchoByte(257) end, 1},
  {"byte of -1 is 255", function() return D.TestEchoByte(-1) end, 255},
  {"bool true", function() return D.TestEchoBool(true) end, true},
  {"bool of 0 is true", function() return D.TestEchoBool(0) end, true},
  {"bool of nil is false", function() return D.TestEchoBool() end, false},
  {"string round trip", function() return D.TestEchoString("hello") end, "hello"},
  {"string of a number", function() return D.TestEchoString(12) end, "12"},
  {"string of a table is empty", function() return D.TestEchoString({}) end, ""},
  {"string of nil is empty", function() return D.TestEchoString() end, ""},
  {"200 characters arrive as 127", function() return D.TestStringLength(big) end, 127},
  {"200 characters: the first 127", function() return D.TestEchoString(big) end, string.sub(big, 1, 127)},
  {"two arguments keep their order", function() return D.TestSubtract(10, 3) end, 7},
  {"vector to the engine and back", function() return D.TestEchoVector(v3(1, 2, 3)).y end, 2},
  {"vector argument missing is a type error", function() return D.TestEchoVector() end, err = "rVector3 expected"},
  {"vector argument of a colour is a type error", function() return D.TestEchoVector(Color()) end, err = "rVector3 expected"},
  {"colour to the engine and back", function() return D.TestEchoColor(Color(0.1, 0.2, 0.3, 0.4)).a end, 0.4},
  {"quat to the engine and back", function() return D.TestEchoQuat(Quat(0.5, 1, 2, 3))[3] end, 0.5},
  {"quat argument of a vector is a type error", function() return D.TestEchoQuat(v3()) end, err = "rQuat expected"},
  {"config to the engine and back",
   function() local c = GameConfig() c.ScreenHeight = 720 c.Fullscreen = true
     local d = D.TestEchoConfig(c) return d.ScreenHeight .. tostring(d.Fullscreen) end, "720true"},
  {"config argument missing is a type error", function() return D.TestEchoConfig() end, err = "rConfig expected"},
  {"a cog argument of another type is no cog", function() return D.TestEchoCog(5).IsValid() end, false},
  {"a missing cog argument is no cog", function() return D.TestEchoCog().IsValid() end, false},
  {"a command without result returns nothing", function() return select("#", D.TestNoResult(3)) end, 0},
  {"an unknown command returns nothing", function() return select("#", D.NoSuchCommandAnywhere(1, 2)) end, 0},
  {"command names ignore case", function() return D.testechoint(5) + D.TESTECHOINT(6) end, 11},
  {"each lookup calls its own command", function() return D.TestEchoString(D.TestName()) end, "inner name"},
  {"a kept lookup still calls its command",
   function() local echo = D.TestEchoInt local name = D.TestName name() return echo(9) end, 9},

  -- cog values: the cog's ID, looked up at each use
  {"a new cog is valid", function() return D.TestMakeCog().IsValid() end, true},
  {"a cog method returns its result", function() return D.TestMakeCog().GetValue() end, 7},
  {"GetID gives the cog's ID", function() local c = D.TestMakeCog() return D.TestEchoCog(c).GetID() == c.GetID() end, true},
  {"a queued cog still works", function() local c = D.TestMakeCog() c.Destroy() return c.GetValue() end, 7},
  {"a destroyed cog is not valid",
   function() local c = D.TestMakeCog() c.Destroy() D.TestDeleteQueued() return c.IsValid() end, false},
  {"a destroyed cog's methods return nothing",
   function() local c = D.TestMakeCog() c.Destroy() D.TestDeleteQueued()
     return select("#", c.GetValue()) + select("#", c.GetID()) + select("#", c.SetText("x")) end, 0},
  {"a destroyed cog passed on is no cog",
   function() local c = D.TestMakeCog() c.Destroy() D.TestDeleteQueued() return D.TestEchoCog(c).IsValid() end, false},
  {"an unknown cog method returns nothing", function() return select("#", D.TestMakeCog().NoSuchMethod()) end, 0},
  {"a cog prints as Drev Cog", function() return tostring(D.TestMakeCog()) end, "Drev Cog"},
  {"calling a cog value does nothing", function() return select("#", D.TestMakeCog()()) end, 0},

  {"D prints as Drev Engine", function() return tostring(D) end, "Drev Engine"},
  {"assigning to D is ignored", function() D.TestEchoInt = 5 return type(D.TestEchoInt) end, "function"},
}

local function same(got, want)
  if want == NIL then return got == nil end
  if type(want) == "number" and type(got) == "number" then
    return math.abs(got - want) <= eps * math.max(1, math.abs(want))
  end
  return got == want
end

for _, c in ipairs(cases) do
  local ok, got = pcall(c[2])
  local passed, detail
  if c.err then
    passed = not ok and string.find(tostring(got), c.err, 1, true) ~= nil
    detail = ok and "no error" or tostring(got)
  else
    passed = ok and same(got, c[3])
    detail = ok and ("got " .. tostring(got)) or ("error " .. tostring(got))
  end
  D.TestCaseResult(c[1], passed, detail)
end
D.TestCasesDone(#cases)
