-- Shared by the check's session scripts (loaded with dofile). Ardour's stock WAV preset is 16 bit with
-- shaped dither, whose noise would blur the envelope's corners, so an export uses a preset of our own that
-- points at Ardour's stock 32-bit float format and writes into `output_folder`.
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
