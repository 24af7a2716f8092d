-- Saves a session with the plug-in, loads it again and checks that the restored plug-in holds
-- the saved values, plays, and leaves the reloaded session unmodified.
-- Environment: as stereo-track.lua; ZUB_SET_PARAMS ("n=v,...") are set before saving.
dofile(os.getenv("ZUB_REALHOST_DIR") .. "/session-common.lua")

local name = os.getenv("ZUB_PLUGIN_NAME") or "ZUB Harpenfold"
local wanted = {}
zub.open_session(48000)
local track = zub.add_stereo_track("Strings")
local proc = zub.add_plugin(track, name)
for number, value in string.gmatch(os.getenv("ZUB_SET_PARAMS") or "", "(%d+)=([%d%.]+)") do
  zub.set_param(proc, tonumber(number), tonumber(value))
  wanted[tonumber(number)] = tonumber(value)
end
zub.roll(0.3)
zub.save()
close_session()
print("saved and closed")

local dir = os.getenv("ZUB_SESSION_DIR")
local s = load_session(dir, "zub")
zub.check(s ~= nil, "could not load the saved session")
zub.check(zub.wait_for_engine(10), "the engine does not run after loading")
print("loaded")
local route = Session:route_by_name("Strings")
zub.check(not route:isnil(), "the track is gone")
local restored = route:nth_plugin(0)
zub.check(not restored:isnil(), "the plug-in is gone")
for number, value in pairs(wanted) do
  local got = zub.get_param(restored, number)
  print(string.format("parameter %d: saved %s, restored %s", number, value, tostring(got)))
  zub.check(math.abs(got - value) < 1e-6, "parameter " .. number .. " was not restored")
end
zub.roll(0.7)
local ok, levels, ms = zub.wait_for_signal(route:to_track(), -60, 10)
print(string.format("meter: %.1f dBFS, %.1f dBFS (after %d ms more)", levels[1], levels[2], ms))
zub.check(ok, "no signal after loading")
print("restored values and signal")

zub.finish()
