-- Runs Tovrin 2 (LV2 or VST3) in a real Ardour session on the "None (Dummy)" backend, triggered by a kick
-- track routed into its sidechain, and exports what the triggered track plays, so that measure-restarts.py
-- can check that the envelope restarts where the hits are.
--
--   ardour7-lua sidechain-kick.lua SESSION_FOLDER OUTPUT_FOLDER lv2|vst3 SECONDS [live]
--
-- The kick track runs the "Tovrin Check Kick" Lua processor (kick-generator.lua, which check-lv2.sh puts in
-- Ardour's script folder): hits at fixed session positions. Its output feeds only the sidechain. The
-- triggered track monitors the Dummy backend's constant 0.5; Tovrin 2 has audio triggering on its
-- sidechain, Retrigger, a 5 ms lookahead and a one-second cycle, so its output is 0.5 x an envelope that
-- restarts at each hit. The session is saved and loaded again, as a user's project is, before
-- OUTPUT_FOLDER/tovrin2-kick-FORMAT.wav is exported; with "live", tovrin2-kick-FORMAT-live.wav is what
-- plays straight after the settings were made instead. Prints "key value" lines.

io.stdout:setvbuf("line")

local session_folder, output_folder, format = arg[1], arg[2], arg[3]
local seconds = tonumber(arg[4])
local live = arg[5] == "live"
assert(session_folder and output_folder and (format == "lv2" or format == "vst3") and seconds,
       "usage: SESSION_FOLDER OUTPUT_FOLDER lv2|vst3 SECONDS")
local output_name = "tovrin2-kick-" .. format
local rate = 48000
local plugin_uri = "http://varkelaudio.com/plugins/tovrin2"

local float_preset = "5c1e0f59-2a3b-4c7e-9a3d-7b2f4e1d8c61"
local function write_float_preset()
    local folder = ARDOUR.LuaAPI.build_filename(ARDOUR.user_config_directory(-1), "export")
    os.execute("mkdir -p '" .. folder .. "'")
    local file = assert(io.open(folder .. "/tovrin-kick.preset", "w"))
    file:write('<?xml version="1.0" encoding="UTF-8"?>\n'
        .. '<ExportPreset id="' .. float_preset .. '" name="Tovrin kick float">\n'
        .. '  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>\n'
        .. '  <ExportFilename><Folder relative="0" path="' .. output_folder .. '"/></ExportFilename>\n'
        .. '</ExportPreset>\n')
    file:close()
end

write_float_preset()
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("DC -6dBFS (+.5)")
backend:set_sample_rate(rate)
assert(create_session(session_folder, "tovrin-kick", rate), "Ardour could not create the session")

local function new_track(name)
    return Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                   ARDOUR.TrackMode.Normal, false):front()
end

local function export_wav(name)
    local export = Session:simple_export()
    export:set_name(name)
    export:set_folder(output_folder)
    export:set_range(0, math.floor(seconds * rate))
    assert(export:set_preset(float_preset), "Ardour did not load the export preset")
    assert(export:check_outputs(), "the master bus has no outputs to export")
    assert(export:run_export(), "the export failed")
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

-- The kick track: the generator, heard only through the sidechain.
local kick = new_track("Kick")
local generator = ARDOUR.LuaAPI.new_luaproc(Session, "Tovrin Check Kick")
assert(not generator:isnil(), "Ardour did not find the kick generator script")
kick:add_processor_by_index(generator, 0, nil, true)
kick:output():disconnect_all(nil)
track:add_sidechain(processor)
assert(insert:has_sidechain(), "Ardour added no sidechain")
for i = 0, 1 do
    kick:output():audio(i):connect(insert:sidechain_input():audio(i):name())
end
print("sidechain_ports " .. insert:sidechain_input():n_ports():n_audio())

-- The LV2 shows the parameters as properties named after their IDs, in their own units; the VST3 as
-- controls named as the host shows them, which take normalised values.
local settings = {
    { "amp", "Amp", 0, 0 }, { "ampMod", "Amp Mod", 100, 1 }, { "mode", "Filter Mode", 0, 0 },
    { "smooth", "Graph Smoothing", 0, 0 }, { "mix", "Mix", 100, 1 }, { "midi", "Midi Mode", 2, 1 },
    -- Time runs from 0.1 to 10000 ms with a skew of 0.33.
    { "syncEn", "Sync Enable", 0, 0 }, { "time", "Time", 1000, ((1000 - 0.1) / 9999.9) ^ 0.33 },
    { "trig", "Trigger", 1, 0.5 },
    { "trigIn", "Trigger Input", 0, 0 }, { "look", "Lookahead", 5, 0.5 }, { "chain", "Sidechain", 0, 0 },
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
ARDOUR.LuaAPI.wait_for_process_callback(32, 2)
print("plugin_latency_while_set_up " .. processor:signal_latency())
-- What plays straight after the lookahead was switched on, before Ardour has reopened the plug-in.
if live then
    export_wav(output_name .. "-live")
    print("exported " .. output_folder .. "/" .. output_name .. "-live.wav")
    track, kick, processor, generator, insert, automatable = nil, nil, nil, nil, nil, nil
    collectgarbage()
    close_session()
    return
end

-- Saved and loaded again, as a user's project is: the plug-in then starts with its lookahead on.
Session:save_state("", false, false, false, false, false)
track, kick, processor, generator, insert, automatable = nil, nil, nil, nil, nil, nil
collectgarbage()
close_session()
assert(load_session(session_folder, "tovrin-kick"), "Ardour could not load the session again")
track = Session:route_by_name("DC")
processor = track:nth_plugin(0)
ARDOUR.LuaAPI.wait_for_process_callback(32, 2)
print("plugin_latency_samples " .. processor:signal_latency())

export_wav(output_name)
print("exported " .. output_folder .. "/" .. output_name .. ".wav")
track, kick, processor, generator, insert, automatable = nil, nil, nil, nil, nil, nil
collectgarbage()
close_session()
