-- Loads a session, exports its first four seconds to KRV_EXPORT_NAME.wav in KRV_EXPORT_DIR and saves it.
local dir, folder, name = os.getenv("KRV_SESSION_DIR"), os.getenv("KRV_EXPORT_DIR"), os.getenv("KRV_EXPORT_NAME")
assert(AudioEngine:set_backend("JACK", "", "") ~= nil, "no JACK backend")
assert(AudioEngine:start(false) == 0, "audio engine did not start")
local s = load_session(dir, "krv")
assert(s ~= nil, "session not loaded")
local export = s:simple_export()
assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
export:set_folder(folder)
export:set_name(name)
export:set_range(0, 48000 * 4)
assert(export:run_export(), "export failed")
s:save_state("", false, false, false, false, false)
-- Done: the export is written and the session saved. Ardour 7.3 may crash while it tears the export
-- down at exit (also with its own synth), which the test does not hold against the plug-in.
print("KRV-DONE")
close_session()
