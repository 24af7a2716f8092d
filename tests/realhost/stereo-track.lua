-- A stereo track with the plug-in: set parameters, roll, check the output meter, save.
-- Environment: ZUB_PLUGIN_NAME (default "ZUB Harpenfold"), ZUB_SET_PARAMS ("n=v,n=v": Ardour's
-- parameter number and normalized value), ZUB_ROLL_SECONDS (default 1.5).
dofile(os.getenv("ZUB_REALHOST_DIR") .. "/session-common.lua")

zub.open_session(48000)
local track = zub.add_stereo_track("Strings")
local proc = zub.add_plugin(track, os.getenv("ZUB_PLUGIN_NAME") or "ZUB Harpenfold")
local plugin = zub.plugin_of(proc)
print("plugin: " .. plugin:name() .. " by " .. plugin:maker() .. ", " .. plugin:parameter_count() .. " parameters")

for _, p in ipairs(zub.env_params()) do
  zub.set_param(proc, p.number, p.value)
  print(string.format("set parameter %d to %s, reads %s", p.number, p.text, tostring(zub.get_param(proc, p.number))))
end

zub.roll(tonumber(os.getenv("ZUB_ROLL_SECONDS") or "1.5"))
local ok, levels, ms = zub.wait_for_signal(track, -60, 10)
print(string.format("meter: %.1f dBFS, %.1f dBFS (after %d ms more)", levels[1], levels[2], ms))
zub.check(ok, "no signal at the track's output")
print("signal at the track's output")
zub.save()
zub.finish()
