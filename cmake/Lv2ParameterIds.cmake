# JUCE's LV2 wrapper turns a parameter ID into an LV2 name by replacing a leading digit with '_', so the
# point parameters "0en", "1en" ... "9en" would all become "_en" and most of the 800 point parameters would
# collide in the LV2 manifest. The IDs themselves are the keys of presets and saved projects and cannot
# change; instead the wrapper is compiled from a copy that gives IDs starting with a digit a "p" prefix
# ("p0en", "p12nodeX"), which keeps every LV2 name unique. Only the LV2 port names change; the state the
# plug-in saves is the same in every format.

function(tovrin_use_unique_lv2_parameter_names)
    file(READ "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" client_text)
    set(original "const auto urlSanitised = URL::addEscapeChars (LegacyAudioParameter::getParamID (&param, false), true);")
    set(replacement "const auto paramId = LegacyAudioParameter::getParamID (&param, false);
        const auto urlSanitised = URL::addEscapeChars (CharacterFunctions::isDigit (paramId[0]) ? \"p\" + paramId : paramId, true);")
    string(FIND "${client_text}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "The LV2 wrapper of this JUCE version differs from the one the parameter-name fix was written for.")
    endif()
    string(REPLACE "${original}" "${replacement}" client_text "${client_text}")

    set(patched "${CMAKE_BINARY_DIR}/lv2_client/juce_LV2_Client_unique_names.cpp")
    file(WRITE "${patched}.tmp" "${client_text}")
    file(COPY_FILE "${patched}.tmp" "${patched}" ONLY_IF_DIFFERENT)
    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${patched}")
endfunction()
