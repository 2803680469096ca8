# The LV2 wrapper of the JUCE version we build with needs a few corrections for this plug-in and for the
# way LV2 hosts behave; it is compiled from a corrected copy (see WrapperCorrections.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/WrapperCorrections.cmake)

function(tovrin_use_corrected_lv2_wrapper)
    file(READ "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" client)

    # The wrapper turns a parameter ID into an LV2 name by replacing a leading digit with '_', so the point
    # parameters "0en", "1en" ... "9en" would all become "_en" and most of the 800 point parameters would
    # collide. The IDs are the keys of presets and saved projects and cannot change; IDs starting with a
    # digit get a "p" prefix in their LV2 name instead ("p0en", "p12nodeX"). The saved state is the same in
    # every format.
    tovrin_correct_wrapper(client "unique parameter names"
        [==[const auto urlSanitised = URL::addEscapeChars (LegacyAudioParameter::getParamID (&param, false), true);]==]
        [==[const auto paramId = LegacyAudioParameter::getParamID (&param, false);
        const auto urlSanitised = URL::addEscapeChars (CharacterFunctions::isDigit (paramId[0]) ? "p" + paramId : paramId, true);]==])

    # LV2 hosts send the time position only when it changes (tempo, transport, a jump): the last position
    # holds until the next one. The wrapper forgot it at the start of every block, so most blocks had no
    # tempo and no timeline. It is now carried forward, its timeline moved on by each block played.
    tovrin_correct_wrapper(client "time position carried between blocks"
        [==[    void invalidate() { info = nullopt; }]==]
        [==[    // Called at the start of every block: while the transport rolls, the last position the host sent
    // moves on by the block played since it arrived.
    void startBlock (uint32_t numSamples)
    {
        if (info.hasValue() && speed != 0.0)
        {
            const auto elapsed = speed * (double) samplesInLastBlock;

            if (frame.hasValue())
            {
                frame = *frame + elapsed;
                info->setTimeInSamples ((int64_t) std::llround (*frame));
                info->setTimeInSeconds (*frame / sampleRate);
            }

            if (const auto beat = info->getPpqPosition(); beat.hasValue() && info->getBpm().hasValue())
                info->setPpqPosition (*beat + elapsed / sampleRate * *info->getBpm() / 60.0);

            // The bar the host named may have ended; no bar is better than a wrong one.
            info->setBarCount (nullopt);
        }

        samplesInLastBlock = numSamples;
    }]==])
    tovrin_correct_wrapper(client "time position read with its speed and its sample in the block"
        [==[        if (const auto parsed = parser.parseNumericAtom<int64_t> (atomFrame))
        {
            info->setTimeInSamples (*parsed);
            info->setTimeInSeconds ((double) *parsed / sampleRate);
        }]==]
        [==[        speed = (double) parser.parseNumericAtom<float> (atomSpeed).orFallback (0.0f);
        frame = nullopt;

        if (const auto parsed = parser.parseNumericAtom<int64_t> (atomFrame))
        {
            // The frame is the timeline at the event's own sample; the block started that many samples
            // earlier.
            frame = (double) *parsed - speed * (double) event->time.frames;
            info->setTimeInSamples ((int64_t) std::llround (*frame));
            info->setTimeInSeconds (*frame / sampleRate);
        }]==])
    tovrin_correct_wrapper(client "time position state"
        [==[    Optional<PositionInfo> info;
    double sampleRate;]==]
        [==[    Optional<PositionInfo> info;
    Optional<double> frame;
    double speed = 0.0;
    uint32_t samplesInLastBlock = 0;
    double sampleRate;]==])
    tovrin_correct_wrapper(client "time position carried between blocks (the call)"
        [==[        playHead.invalidate();]==]
        [==[        playHead.startBlock (numSteps);]==])

    # Hosts may tie an atom input that takes MIDI to the track's MIDI: on a track without MIDI such a port
    # gets no time position at all, and the plug-in would never learn the tempo or the timeline. A second atom
    # input that takes nothing but the time position gets it on every track. It comes after every other port,
    # so the existing ports keep their indices and symbols.
    tovrin_correct_wrapper(client "time port (its kind)"
        [==[enum class PortKind { seqInput, seqOutput, latencyOutput, freeWheelingInput, enabledInput };]==]
        [==[enum class PortKind { seqInput, seqOutput, latencyOutput, freeWheelingInput, enabledInput, timeInput };]==])
    tovrin_correct_wrapper(client "time port (its connection)"
        [==[        else if (port == indices.getPortIndexFor (PortKind::enabledInput))
        {
            enabled = static_cast<float*> (data);
        }]==]
        [==[        else if (port == indices.getPortIndexFor (PortKind::enabledInput))
        {
            enabled = static_cast<float*> (data);
        }
        else if (port == indices.getPortIndexFor (PortKind::timeInput))
        {
            timeData = static_cast<const LV2_Atom_Sequence*> (data);
        }]==])
    tovrin_correct_wrapper(client "time port (its events)"
        [==[    template <typename Callback>
    void forEachInputEvent (Callback&& callback)
    {]==]
        [==[    template <typename Callback>
    void forEachTimeEvent (Callback&& callback)
    {
        if (timeData != nullptr && timeData->atom.type == mLV2_ATOM__Sequence)
            for (const auto* event : lv2_shared::SequenceIterator { lv2_shared::SequenceWithSize { timeData } })
                callback (event);
    }

    template <typename Callback>
    void forEachInputEvent (Callback&& callback)
    {]==])
    tovrin_correct_wrapper(client "time port (its buffer)"
        [==[    const LV2_Atom_Sequence* inputData = nullptr;]==]
        [==[    const LV2_Atom_Sequence* inputData = nullptr;
    const LV2_Atom_Sequence* timeData = nullptr;]==])
    tovrin_correct_wrapper(client "time port (read every block)"
        [==[        processor->setNonRealtime (ports.isFreeWheeling());]==]
        [==[        ports.forEachTimeEvent ([&] (const LV2_Atom_Event* event) { playHead.readNewInfo (event); });

        processor->setNonRealtime (ports.isFreeWheeling());]==])
    tovrin_correct_wrapper(client "time port (its description)"
        [==[              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::enabledInput) << " ;\n"
              "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
              "\t] ;\n"]==]
        [==[              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::enabledInput) << " ;\n"
              "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
              "\t] , [\n"
              "\t\ta lv2:InputPort , atom:AtomPort ;\n"
              "\t\tatom:bufferType atom:Sequence ;\n"
              "\t\tatom:supports time:Position ;\n"
              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::timeInput) << " ;\n"
              "\t\tlv2:symbol \"time\" ;\n"
              "\t\tlv2:name \"Time\" ;\n"
              "\t\tlv2:portProperty lv2:connectionOptional , pprop:notOnGUI ;\n"
              "\t] ;\n"]==])

    # The ports of the second input bus feed the sidechain; hosts show them as such only when told.
    tovrin_correct_wrapper(client "sidechain ports"
        [==[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";]==]
        [==[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";

                        if (isInput && busIndex > 0)
                            os << "\t\tlv2:portProperty lv2:isSideChain ;\n";]==])

    # A choice parameter's port range is its plain range (Filter Mode 0..3), so its scale points must carry
    # plain values as well; the wrapper wrote them as 0..1 fractions.
    tovrin_correct_wrapper(client "scale points in the ports' plain range"
        [==[                          "\t\trdf:value " << value << " ;\n"]==]
        [==[                          "\t\trdf:value " << (rangedParam != nullptr ? rangedParam->convertFrom0to1 (value) : value) << " ;\n"]==])
    tovrin_correct_wrapper(client "scale points in the ports' plain range (the parameter's range)"
        [==[                const auto maxIndex = numSteps - 1;]==]
        [==[                const auto maxIndex = numSteps - 1;
                const auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param);]==])

    tovrin_compile_corrected_wrapper(juce_audio_plugin_client_LV2 "${client}" lv2_client/juce_LV2_Client_corrected.cpp)
endfunction()
