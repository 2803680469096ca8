#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a mono or stereo WAV, AIFF or FLAC file; `role` names it in messages ("input", "sidechain").
// Throws ToolError (exitBadInputFile) with the reason when the file cannot be used.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, const juce::String& role);
