# Some of JUCE's plug-in wrappers, as the JUCE version we build with has them, need corrections for this
# plug-in and for the way hosts behave. A corrected wrapper is compiled from a configure-time copy of the
# framework's source; every correction names the exact text it replaces and stops the configuration if
# that text is missing, so a different JUCE source is noticed at once instead of silently shipping the
# uncorrected wrapper.

# Replaces `original` by `replacement` in the text held by text_var; `why` names the correction.
function(tovrin_correct_wrapper text_var why original replacement)
    string(FIND "${${text_var}}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "A plug-in wrapper of this JUCE version differs from the one this correction was written for: ${why}")
    endif()
    string(REPLACE "${original}" "${replacement}" corrected "${${text_var}}")
    set(${text_var} "${corrected}" PARENT_SCOPE)
endfunction()

# Compiles the corrected text, written to `file` in the build folder, in place of the wrapper target's own
# source. The file is rewritten only when the text changed, so that a new configuration does not rebuild it.
function(tovrin_compile_corrected_wrapper wrapper_target text file)
    set(corrected "${CMAKE_BINARY_DIR}/${file}")
    file(WRITE "${corrected}.tmp" "${text}")
    file(COPY_FILE "${corrected}.tmp" "${corrected}" ONLY_IF_DIFFERENT)
    set_property(TARGET ${wrapper_target} PROPERTY INTERFACE_SOURCES "${corrected}")
endfunction()
