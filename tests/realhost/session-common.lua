-- Helpers for headless Ardour sessions with one of our plug-ins (loaded with dofile by the
-- session scripts; see ardour-session.sh). Every failure prints a line starting with
-- "ZUB-FAIL" and ends the script, so the caller sees what went wrong.

zub = {}

function zub.fail(message)
  print("ZUB-FAIL " .. message)
  os.exit(1)
end

function zub.check(condition, message)
  if not condition then zub.fail(message) end
end

-- Opens a new session on the Dummy backend whose inputs play a sine wave.
function zub.open_session(rate)
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  zub.check(backend ~= nil, "no Dummy backend")
  backend:set_device_name("Sine Wave")
  local dir = os.getenv("ZUB_SESSION_DIR")
  zub.check(dir ~= nil, "ZUB_SESSION_DIR not set")
  local s = create_session(dir, "zub", rate or 48000)
  zub.check(s ~= nil, "could not create a session")
  return s
end

-- A stereo audio track fed from the two capture ports, monitoring its input.
function zub.add_stereo_track(name)
  local tracks = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true)
  zub.check(tracks:size() == 1, "could not add a track")
  local track = tracks:front()
  track:input():disconnect_all(nil)
  track:input():audio(0):connect("system:capture_1")
  track:input():audio(1):connect("system:capture_2")
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
                                       PBD.GroupControlDisposition.NoGroup)
  return track
end

-- Adds the plug-in of the format under test (ZUB_PLUGIN_FORMAT) by name before the fader.
function zub.add_plugin(track, name)
  local format = os.getenv("ZUB_PLUGIN_FORMAT")
  local ptype = ARDOUR.PluginType.VST3
  if format == "vst2" then ptype = ARDOUR.PluginType.LXVST end
  local proc = ARDOUR.LuaAPI.new_plugin(Session, name, ptype, "")
  zub.check(not proc:isnil(), "Ardour did not find the plug-in '" .. name .. "'")
  zub.check(track:add_processor_by_index(proc, 0, nil, true) == 0, "could not insert the plug-in")
  return proc
end

function zub.plugin_of(proc)
  return proc:to_insert():plugin(0)
end

-- The id under which the session file keeps a route or a processor.
function zub.id_of(object)
  return object:to_stateful():id():to_s()
end

-- The values ZUB_SET_PARAMS asks for ("n=v,n=v": Ardour's parameter number and normalized
-- value), in order; text is the value as written.
function zub.env_params()
  local list = {}
  for number, value in string.gmatch(os.getenv("ZUB_SET_PARAMS") or "", "(%d+)=([%d%.]+)") do
    list[#list + 1] = { number = tonumber(number), value = tonumber(value), text = value }
  end
  return list
end

-- Prints "<prefix> <number> <value> <name>" for every input parameter of the plug-in, with
-- the value Ardour reads from the plug-in.
function zub.print_params(proc, prefix)
  local plugin = zub.plugin_of(proc)
  for number = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_input(number) then
      local value = zub.get_param(proc, number)
      print(string.format("%s %d %.9g %s", prefix, number, value, plugin:parameter_label(number)))
    end
  end
end

-- Sets a plug-in control by its parameter number (Ardour's numbering of the plug-in's
-- parameters; for VST plug-ins the value is the normalized 0..1 value).
function zub.set_param(proc, number, value)
  zub.check(ARDOUR.LuaAPI.set_processor_param(proc, number, value), "could not set parameter " .. number)
end

function zub.get_param(proc, number)
  local value, ok = ARDOUR.LuaAPI.get_processor_param(proc, number, true)
  return value, ok
end

function zub.roll(seconds)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
end

-- Peak levels in dBFS of the track's meter (post-fader), one per channel.
function zub.meter_levels(track)
  local meter = track:peak_meter()
  local levels = {}
  for c = 0, 1 do levels[c + 1] = meter:meter_level(c, ARDOUR.MeterType.MeterPeak) end
  return levels
end

-- Loads the session "zub" saved in ZUB_SESSION_DIR, on the Dummy backend.
function zub.load_session()
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  zub.check(backend ~= nil, "no Dummy backend")
  backend:set_device_name("Sine Wave")
  local s = load_session(os.getenv("ZUB_SESSION_DIR"), "zub")
  zub.check(s ~= nil, "could not load the session")
  return s
end

-- Waits until the engine runs, for at most `seconds`; true when it does.
function zub.wait_for_engine(seconds)
  local waited = 0
  while not AudioEngine:running() and waited < seconds do
    ARDOUR.LuaAPI.usleep(50000)
    waited = waited + 0.05
  end
  return AudioEngine:running()
end

-- Watches the track's meter until both channels show more than `floor_db`, for at most `seconds`
-- (the track monitors its input, so the sine passes the plug-in whether or not the transport
-- rolls). Returns whether they did, the highest level seen on each channel and the milliseconds it
-- took. A machine under load may run the engine's cycles late after a session was made or
-- loaded: a single reading at a fixed moment could then see a meter no cycle has reached yet,
-- while the claim checked stays the same: the plug-in's output carries the signal.
function zub.wait_for_signal(track, floor_db, seconds)
  local best = {-math.huge, -math.huge}
  local waited = 0
  while true do
    local levels = zub.meter_levels(track)
    for c = 1, 2 do
      if levels[c] > best[c] then best[c] = levels[c] end
    end
    if (best[1] > floor_db and best[2] > floor_db) or waited >= seconds then break end
    ARDOUR.LuaAPI.usleep(20000)
    waited = waited + 0.02
  end
  return best[1] > floor_db and best[2] > floor_db, best, math.floor(waited * 1000 + 0.5)
end

function zub.save()
  Session:save_state("", false, false, false, false, false)
end

-- Closes the session and prints the line the caller waits for.
function zub.finish()
  close_session()
  print("ZUB-SESSION-OK")
end
