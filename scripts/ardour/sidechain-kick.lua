-- Runs Tovrin 2 (LV2 or VST3) in a real Ardour session on the "None (Dummy)" backend, triggered by a kick
-- track routed into its sidechain, and exports what the triggered track plays, so that measure-restarts.py
-- can check that the envelope restarts where the hits are.
--
--   ardour7-lua sidechain-kick.lua SESSION_FOLDER OUTPUT_FOLDER lv2|vst3 SECONDS KICK_REGION_SCRIPT HIT... [live]
--
-- The kick track plays a region from disk, as a producer's recorded kick does: the session is saved and
-- closed, KICK_REGION_SCRIPT (kick-region.py) puts the hits on the track's playlist, and the session is
-- loaded again. Its output feeds only the sidechain. The triggered track monitors the Dummy backend's
-- constant 0.5; Tovrin 2 has audio triggering on its sidechain, Retrigger and a one-second cycle, so its
-- output is 0.5 x an envelope that restarts at each hit. The lookahead of 5 ms is saved with the session,
-- so the plug-in starts with it when the session is loaded; with "live", the session is saved without it
-- and the lookahead is switched on after the load, while the transport waits. What the master plays is
-- exported to OUTPUT_FOLDER/tovrin2-kick-FORMAT[-live].wav. Prints "key value" lines.

io.stdout:setvbuf("line")

local session_folder, output_folder, format = arg[1], arg[2], arg[3]
local seconds, kick_region_script = tonumber(arg[4]), arg[5]
local hits, live = {}, false
for i = 6, #arg do
    if arg[i] == "live" then live = true else hits[#hits + 1] = arg[i] end
end
assert(session_folder and output_folder and (format == "lv2" or format == "vst3") and seconds
       and kick_region_script and #hits > 0,
       "usage: SESSION_FOLDER OUTPUT_FOLDER lv2|vst3 SECONDS KICK_REGION_SCRIPT HIT... [live]")
local output_name = "tovrin2-kick-" .. format .. (live and "-live" or "")
local rate = 48000
local plugin_uri = "http://varkelaudio.com/plugins/tovrin2"

local float_preset = "5c1e0f59-2a3b-4c7e-9a3d-7b2f4e1d8c61"
dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "export.lua")

write_float_preset(float_preset, "tovrin-kick.preset", "Tovrin kick float", output_folder)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("DC -6dBFS (+.5)")
backend:set_sample_rate(rate)
assert(create_session(session_folder, "tovrin-kick", rate), "Ardour could not create the session")

local function new_track(name)
    return Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                   ARDOUR.TrackMode.Normal, false):front()
end


-- The LV2 takes a property change as a message in its next run, so the changes reach it only while
-- Ardour processes; the timeout is in milliseconds.
local function wait_for_processing()
    assert(ARDOUR.LuaAPI.wait_for_process_callback(32, 5000), "Ardour processed no audio for 5 s")
end

-- The triggered track: the backend's constant on its input, monitored.
local track = new_track("DC")
local flags = ARDOUR.PortFlags.IsOutput | ARDOUR.PortFlags.IsPhysical
local _, refs = AudioEngine:get_backend_ports("", ARDOUR.DataType("audio"), flags, C.StringVector())
track:input():audio(0):connect(refs[4]:at(0))
track:input():audio(1):connect(refs[4]:at(1))
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local processor
if format == "lv2" then
    processor = ARDOUR.LuaAPI.new_plugin(Session, plugin_uri, ARDOUR.PluginType.LV2, "")
else
    processor = ARDOUR.LuaAPI.new_plugin(Session, "Tovrin 2", ARDOUR.PluginType.VST3, "")
end
assert(not processor:isnil(), "Ardour did not find Tovrin 2 as " .. format)
track:add_processor_by_index(processor, 0, nil, true)
local insert = processor:to_insert()

-- The kick track, heard only through the sidechain; its region comes with the reload below.
local kick = new_track("Kick")
kick:output():disconnect_all(nil)
track:add_sidechain(processor)
assert(insert:has_sidechain(), "Ardour added no sidechain")
for i = 0, 1 do
    kick:output():audio(i):connect(insert:sidechain_input():audio(i):name())
end
print("sidechain_ports " .. insert:sidechain_input():n_ports():n_audio())
-- A fresh instance takes its "Init" preset as it starts and tells the host of the values it took a moment
-- later; settings made before then could be overwritten by those late reports.
wait_for_processing()

-- The LV2 shows the parameters as properties named after their IDs, in their own units; the VST3 as
-- controls named as the host shows them, which take normalised values.
local settings = {
    { "amp", "Amp", 0, 0 }, { "ampMod", "Amp Mod", 100, 1 }, { "mode", "Filter Mode", 0, 0 },
    { "smooth", "Graph Smoothing", 0, 0 }, { "mix", "Mix", 100, 1 }, { "midi", "Midi Mode", 2, 1 },
    -- Time runs from 0.1 to 10000 ms with a skew of 0.33.
    { "syncEn", "Sync Enable", 0, 0 }, { "time", "Time", 1000, ((1000 - 0.1) / 9999.9) ^ 0.33 },
    { "trig", "Trigger", 1, 0.5 },
    { "trigIn", "Trigger Input", 0, 0 }, { "look", "Lookahead", live and 0 or 5, live and 0 or 0.5 }, { "chain", "Sidechain", 0, 0 },
}
local automatable = insert:to_automatable()
local function set(setting)
    local id, name, plain, normalised = setting[1], setting[2], setting[3], setting[4]
    for parameter in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(parameter, false)
        if not control:isnil() then
            if control:name() == "property-" .. plugin_uri .. ":" .. id then
                control:set_value(plain, PBD.GroupControlDisposition.NoGroup)
                return
            end
            if format == "vst3" and control:name() == name then
                control:set_value(normalised, PBD.GroupControlDisposition.NoGroup)
                return
            end
        end
    end
    error("the plug-in shows no control for " .. id)
end
for _, setting in ipairs(settings) do
    set(setting)
end
wait_for_processing()
print("plugin_latency_while_set_up " .. processor:signal_latency())

-- Saved and closed; the kick part goes onto the kick track; loaded again, as a user's project is.
Session:save_state("", false, false, false, false, false)
track, kick, processor, insert, automatable = nil, nil, nil, nil, nil
collectgarbage()
close_session()
local command = string.format("python3 '%s' '%s' tovrin-kick Kick %d %s", kick_region_script, session_folder,
                              math.floor(seconds * rate), table.concat(hits, " "))
assert(os.execute(command), "the kick part could not be put on the kick track")
assert(load_session(session_folder, "tovrin-kick"), "Ardour could not load the session again")
track = Session:route_by_name("DC")
processor = track:nth_plugin(0)
insert = processor:to_insert()
automatable = insert:to_automatable()
print("kick_regions " .. Session:route_by_name("Kick"):to_track():playlist():n_regions())
wait_for_processing()
print("plugin_latency_after_load " .. processor:signal_latency())
if live then
    -- Switched on while the transport waits, as a producer does before pressing play.
    set({ "look", "Lookahead", 5, 0.5 })
    wait_for_processing()
    print("plugin_latency_after_live_change " .. processor:signal_latency())
end
-- How far ahead of the timeline Ardour plays what feeds the main input and the sidechain: a latency it
-- compensates on a path shows here as that path's playback latency.
local function playback_latency(port)
    return port:public_latency_range(true).max
end
print("main_input_playback_latency " .. playback_latency(track:input():audio(0)))
print("sidechain_playback_latency " .. playback_latency(insert:sidechain_input():audio(0)))

export_wav(output_name, output_folder, math.floor(seconds * rate), float_preset)
print("exported " .. output_folder .. "/" .. output_name .. ".wav")
track, kick, processor, insert, automatable = nil, nil, nil, nil, nil
collectgarbage()
close_session()
