-- Loads the session ardour-gui.sh saved from Ardour's GUI and prints the values the restored
-- plug-in holds (VST 2.4 chunk or VST3 state applied, then read through Ardour).
-- Environment: ZUB_PROCESSOR_ID, the plug-in's processor id in the session.
dofile(os.getenv("ZUB_REALHOST_DIR") .. "/session-common.lua")

zub.load_session()
local proc = Session:processor_by_id(PBD.ID(os.getenv("ZUB_PROCESSOR_ID") or ""))
zub.check(not proc:isnil() and not proc:to_insert():isnil(), "the plug-in is not in the saved session")
zub.print_params(proc, "ZUB-GUI-PARAM after")
zub.finish()
