-- Shared by the check's session scripts (loaded with dofile): exporting what the session plays.

-- Ardour's stock WAV preset is 16 bit with shaped dither, whose noise would blur the envelope's corners, so
-- an export uses a preset of our own that points at Ardour's stock 32-bit float format and writes into
-- `output_folder`.
function write_float_preset(id, file_name, preset_name, output_folder)
    local folder = ARDOUR.LuaAPI.build_filename(ARDOUR.user_config_directory(-1), "export")
    os.execute("mkdir -p '" .. folder .. "'")
    local file = assert(io.open(folder .. "/" .. file_name, "w"))
    file:write('<?xml version="1.0" encoding="UTF-8"?>\n'
        .. '<ExportPreset id="' .. id .. '" name="' .. preset_name .. '">\n'
        .. '  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>\n'
        .. '  <ExportFilename><Folder relative="0" path="' .. output_folder .. '"/></ExportFilename>\n'
        .. '</ExportPreset>\n')
    file:close()
end

-- The session's first `frames` samples as `name`.wav in `output_folder`, through the preset `preset_id`.
function export_wav(name, output_folder, frames, preset_id)
    local export = Session:simple_export()
    export:set_name(name)
    export:set_folder(output_folder)
    export:set_range(0, frames)
    assert(export:set_preset(preset_id), "Ardour did not load the export preset")
    assert(export:check_outputs(), "the master bus has no outputs to export")
    assert(export:run_export(), "the export failed")
end
