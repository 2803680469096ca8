-- Runs Tovrin 2's LV2 inside a real Ardour session on the "None (Dummy)" backend (no sound card) and
-- exports what the track plays, so a separate analyser can check that the envelope follows the session tempo.
-- Also prints how Ardour sees the plug-in's audio inputs (main or sidechain).
--
--   ardour7-lua tempo-and-sidechain.lua SESSION_FOLDER OUTPUT_FOLDER BPM SECONDS [midi]
--
-- Writes OUTPUT_FOLDER/tovrin2-BPM[-midi].wav (32-bit float, session rate) and prints "key value" lines.
-- "midi" gives the track a MIDI input as well: Ardour 7.3 writes the time position into an LV2 atom input
-- that also takes MIDI only when the track has MIDI, so the two kinds of track reach the plug-in's tempo by
-- different inputs (on a plain audio track, by the input that takes nothing but the time position).

-- Line-buffered, so the figures printed before a crash of Ardour's own teardown (see below) still arrive.
io.stdout:setvbuf("line")

local plugin_uri = "http://varkelaudio.com/plugins/tovrin2"
local session_folder, output_folder = arg[1], arg[2]
local bpm, seconds = tonumber(arg[3]), tonumber(arg[4])
local with_midi = arg[5] == "midi"
local output_name = "tovrin2-" .. bpm .. (with_midi and "-midi" or "")
local rate = 48000
assert(session_folder and output_folder and bpm and seconds, "usage: SESSION_FOLDER OUTPUT_FOLDER BPM SECONDS")

local float_preset = "5c1e0f59-2a3b-4c7e-9a3d-7b2f4e1d8c60"
dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "export.lua")

-- The Dummy backend can generate its capture signal; "DC -6dBFS (+.5)" is a constant 0.5, which the track
-- monitors, so the track's output is 0.5 x the plug-in's gain at every sample.
local function start_session()
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    backend:set_device_name("DC -6dBFS (+.5)")
    backend:set_sample_rate(rate)
    assert(create_session(session_folder, "tovrin-check", rate), "Ardour could not create the session")
end

local function set_tempo()
    local map = Temporal.TempoMap.fetch_writable()
    map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
    map:set_meter(Temporal.Meter(4, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(map)
end

local function new_dc_track()
    local track = Session:new_audio_track(2, 2, nil, 1, "DC", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, false):front()
    local flags = ARDOUR.PortFlags.IsOutput | ARDOUR.PortFlags.IsPhysical
    local _, refs = AudioEngine:get_backend_ports("", ARDOUR.DataType("audio"), flags, C.StringVector())
    track:input():audio(0):connect(refs[4]:at(0))
    track:input():audio(1):connect(refs[4]:at(1))
    if with_midi then
        track:input():add_port("", nil, ARDOUR.DataType("midi"))
    end
    track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    return track
end

-- The JUCE LV2 wrapper publishes parameters as LV2 patch properties, which Ardour shows as property
-- controls named "property-<plug-in URI>:<id>"; values are plain (the ranges in the bundle's dsp.ttl).
local function set_property(insert, id, value)
    local automatable = insert:to_automatable()
    for parameter in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(parameter, false)
        if not control:isnil() and control:name() == "property-" .. plugin_uri .. ":" .. id then
            control:set_value(value, PBD.GroupControlDisposition.NoGroup)
            return
        end
    end
    error("the plug-in has no property " .. id)
end

local function report_inputs(insert)
    local plugin = insert:plugin(0)
    local audio = ARDOUR.DataType("audio")
    print("inputs_natural " .. insert:natural_input_streams():n_audio())
    local main, side = 0, 0
    for i = 0, insert:natural_input_streams():n_audio() - 1 do
        local port = plugin:describe_io_port(audio, true, i)
        if port.is_sidechain then side = side + 1 else main = main + 1 end
        print(string.format("input_port %d name=%q group=%q sidechain=%s", i, port.name, port.group_name,
                            tostring(port.is_sidechain)))
    end
    print("inputs_main " .. main)
    print("inputs_sidechain " .. side)
end

-- What a user gets from "add sidechain": Ardour sizes the sidechain input by the ports marked as sidechain
-- and routes it to them; without the marks it adds one port that feeds nothing. Removed again afterwards,
-- so the tempo measurement runs on the plain insert.
local function report_added_sidechain(track, processor, insert)
    track:add_sidechain(processor)
    if not insert:has_sidechain() then
        print("added_sidechain_ports 0")
        return
    end
    print("added_sidechain_ports " .. insert:sidechain_input():n_ports():n_audio())
    local map, fed = insert:input_map(0), {}
    for i = 0, insert:natural_input_streams():n_audio() - 1 do
        local source = map:get(ARDOUR.DataType("audio"), i)
        if source ~= ARDOUR.ChanMapping.Invalid and source >= insert:input_streams():n_audio() then
            fed[#fed + 1] = tostring(i + 1)
        end
    end
    print("plugin_inputs_fed_by_sidechain " .. (#fed > 0 and table.concat(fed, ",") or "none"))
    track:remove_sidechain(processor)
end

write_float_preset(float_preset, "tovrin-check.preset", "Tovrin check float", output_folder)
start_session()
set_tempo()
local track = new_dc_track()
local processor = ARDOUR.LuaAPI.new_plugin(Session, plugin_uri, ARDOUR.PluginType.LV2, "")
assert(not processor:isnil(), "Ardour did not find " .. plugin_uri .. " (check LV2_PATH)")
track:add_processor_by_index(processor, 0, nil, true)
local insert = processor:to_insert()
report_inputs(insert)
report_added_sidechain(track, processor, insert)

-- Output = input x envelope: no static gain, full envelope depth, filter off, sharp corners, fully wet.
for id, value in pairs({ amp = 0, ampMod = 100, mode = 0, smooth = 0, mix = 100 }) do
    set_property(insert, id, value)
end
-- Ardour hands property changes to the plug-in in its next process calls; let a few pass (the timeout is
-- in milliseconds).
assert(ARDOUR.LuaAPI.wait_for_process_callback(8, 5000), "Ardour processed no audio for 5 s")
-- Ardour delays the export by the latency it compensates; a non-zero figure explains an offset.
print("plugin_latency_samples " .. processor:signal_latency())

-- Ardour 7.3 corrupts its heap now and then around an export from a script, with or without this plug-in
-- (it aborts while freeing the export's channel objects). Freeing the export object before the session
-- closes makes it rarer; the figures are printed first, and check-lv2.sh retries a run that died early.
export_wav(output_name, output_folder, math.floor(seconds * rate), float_preset)
print("exported " .. output_folder .. "/" .. output_name .. ".wav")
track, processor, insert = nil, nil, nil
collectgarbage()
close_session()
