-- The session ardour-gui.sh opens in Ardour's GUI: a stereo track "Strings" with the plug-in,
-- ZUB_SET_PARAMS applied. Prints the ids the GUI's window state needs and every parameter value.
-- Environment: ZUB_PLUGIN_NAME (default "ZUB Harpenfold"), ZUB_SET_PARAMS ("n=v,...").
dofile(os.getenv("ZUB_REALHOST_DIR") .. "/session-common.lua")

zub.open_session(48000)
local track = zub.add_stereo_track("Strings")
local proc = zub.add_plugin(track, os.getenv("ZUB_PLUGIN_NAME") or "ZUB Harpenfold")
for _, p in ipairs(zub.env_params()) do
  zub.set_param(proc, p.number, p.value)
end
print("ZUB-GUI-IDS " .. zub.id_of(track) .. " " .. zub.id_of(proc))
zub.print_params(proc, "ZUB-GUI-PARAM before")
zub.save()
zub.finish()
