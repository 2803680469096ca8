ardour {
    ["type"] = "dsp",
    name = "Tovrin Check Kick",
    category = "Utility",
    license = "MIT",
    author = "Tovrin 2 checks",
    description = [[Plays a kick-like hit (a 60 Hz body decaying over 100 ms) at fixed session positions, for
Tovrin 2's sidechain check: the hits are where the timeline says, sample for sample.]]
}

-- Session positions of the hits, in samples at 48 kHz; irregular on purpose (check-lv2.sh reads the same).
local hits = { 24000, 62400, 98400, 148800 }
local hit_length = 4800
local rate = 48000

function dsp_ioconfig ()
    return { [1] = { audio_in = -1, audio_out = -1 } }
end

function dsp_init (sample_rate)
    rate = sample_rate
end

function dsp_run (ins, outs, n_samples)
    local values = {}
    local start = Session:transport_rolling () and Session:transport_sample () or -1e9
    for s = 1, n_samples do
        local t, value = start + s - 1, 0
        for _, h in ipairs (hits) do
            local since = t - h
            if since >= 0 and since < hit_length then
                local seconds = since / rate
                value = value + 0.9 * math.exp (-seconds * 40) * math.sin (2 * math.pi * 60 * seconds + 1.3)
            end
        end
        values[s] = value
    end
    for c = 1, #outs do
        outs[c]:set_table (values, n_samples)
    end
end
