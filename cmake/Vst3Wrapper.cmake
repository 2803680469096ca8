# The VST3 wrapper of the JUCE version we build with, corrected (see WrapperCorrections.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/WrapperCorrections.cmake)

function(tovrin_use_corrected_vst3_wrapper)
    set(client_folder "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    file(READ "${client_folder}/VST3/juce_VST3_Wrapper.cpp" client)

    # The copy lives in the build folder: the wrapper's own headers are found where they are.
    tovrin_correct_wrapper(client "the wrapper's own headers"
        [==[#include "../utility/]==]
        "#include \"${client_folder}/utility/")

    # At the end of every block the wrapper hands the host the parameters the plug-in changed from the
    # audio thread, by walking a flag for every parameter, bit by bit: for the 820 parameters here, a
    # twentieth of what the plug-in costs a host at 48 kHz in blocks of 512, on blocks where nothing
    # changed (the audio thread changes no parameter). A flag set beside them says whether any is set; the
    # walk runs only then. It is set after the parameter's own flag and cleared before the walk, so a
    # change that comes during the walk is handed over by this block or the next.
    tovrin_correct_wrapper(client "the parameter walk only after a change (the flag set)"
        [==[        cachedParamValues.set (paramIndex, value);
    }]==]
        [==[        cachedParamValues.set (paramIndex, value);
        anyParameterValueSet.store (true, std::memory_order_release);
    }]==])
    tovrin_correct_wrapper(client "the parameter walk only after a change (the walk)"
        [==[    void forAllChangedParameters (Callback&& callback)
    {
]==]
        [==[    void forAllChangedParameters (Callback&& callback)
    {
        if (! anyParameterValueSet.exchange (false, std::memory_order_acq_rel))
            return;

]==])
    tovrin_correct_wrapper(client "the parameter walk only after a change (the member)"
        [==[    CachedParamValues cachedParamValues;
]==]
        [==[    CachedParamValues cachedParamValues;
    std::atomic<bool> anyParameterValueSet { false };
]==])

    tovrin_compile_corrected_wrapper(juce_audio_plugin_client_VST3 "${client}" vst3_client/juce_VST3_Wrapper_corrected.cpp)
endfunction()
