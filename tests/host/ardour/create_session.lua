-- Creates a session with one MIDI track playing the plug-in, sets Osc1 Range to "16" and saves.
-- With KRV_AUTOMATE=1 the ranges are not set but automated: a lane holding "16" over the first five
-- seconds, played back ("Play"), so only the automation can change them.
-- Environment: KRV_SESSION_DIR, KRV_FORMAT (LV2 or VST3), KRV_PLUGIN_ID (URI or VST3 class id), KRV_AUTOMATE.
local dir, format, id = os.getenv("KRV_SESSION_DIR"), os.getenv("KRV_FORMAT"), os.getenv("KRV_PLUGIN_ID")
local automate = os.getenv("KRV_AUTOMATE") == "1"
-- Sets the control, or automates it to the value over the session's first five seconds.
local function apply(control, value)
  if not automate then
    control:set_value(value, PBD.GroupControlDisposition.NoGroup)
    return
  end
  local lane = control:alist()
  assert(not lane:isnil(), control:name() .. " has no automation lane")
  lane:add(Temporal.timepos_t(0), value, false, false)
  lane:add(Temporal.timepos_t(48000 * 5), value, false, false)
  control:set_automation_state(ARDOUR.AutoState.Play)
end
assert(AudioEngine:set_backend("JACK", "", "") ~= nil, "no JACK backend")
assert(AudioEngine:start(false) == 0, "audio engine did not start")
local s = create_session(dir, "krv", 48000)
assert(s ~= nil, "session not created")
local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local info = ARDOUR.LuaAPI.new_plugin_info(id, kind)
assert(not info:isnil(), "plug-in not found: " .. id)
local tracks = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1,
                                "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "track not created")
local proc = tracks:front():nth_plugin(0)
assert(not proc:isnil(), "plug-in not inserted")

-- All three oscillators' ranges from "8" (the default) to "16", the third of their six choices, so
-- that the whole sound drops an octave whichever oscillators play. Ardour shows a VST3 parameter
-- normalised (0 to 1), an LV2 one in the parameter's own range (the choice index).
local changed = 0
if format == "VST3" then
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local name = plugin:parameter_label(i)
    if string.match(name, "^Osc[123] Range$") then
      if automate then
        apply(proc:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false), 2 / 5)
      else
        assert(ARDOUR.LuaAPI.set_plugin_insert_param(proc:to_insert(), i, 2 / 5), name .. " not set")
      end
      changed = changed + 1
    end
  end
else
  for p in proc:to_automatable():all_automatable_params():iter() do
    local c = proc:to_automatable():automation_control(p, false)
    if not c:isnil() and string.match(c:name(), "^property%-" .. id:gsub("%p", "%%%0") .. ":Osc[123]Range$") then
      apply(c, 2)
      changed = changed + 1
    end
  end
end
assert(changed == 3, "found " .. changed .. " of the three oscillator ranges")
-- An LV2 property reaches the plug-in as a message in its next cycles: let a few run before saving.
assert(ARDOUR.LuaAPI.wait_for_process_callback(8, 5000), "the engine does not run")
s:save_state("", false, false, false, false, false)
close_session()
print("KRV-DONE")
