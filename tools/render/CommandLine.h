#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Everything the command line asked for, checked for form (numbers parse, sizes are sane) but not yet
// for meaning (whether a preset or a parameter exists is up to the processor).
struct RenderOptions
{
    enum class Command
    {
        render,
        listPresets,
        listParameters,
        help,
        version,
        makeDemo
    };

    struct ParameterSetting
    {
        juce::String id;
        juce::String valueText;
    };

    Command command = Command::render;

    // Both set, or neither when only a preset, a state or a picture is wanted.
    juce::File input, output;
    bool hasAudio = false;

    juce::String preset;
    std::vector<ParameterSetting> settings;

    double bpm = 120.0;
    bool stopped = false;
    int blockSize = 512;

    juce::File midiIn, midiOut, sidechain, stateIn, stateOut, envelopeIn, savePreset, envelopePng, windowPng;
    int pngWidth = 1200, pngHeight = 400;
    bool quiet = false;

    juce::File demoOutput;
};

// The program's arguments after its name, as text. Throws ToolError (exitBadCommandLine) when one is not
// valid UTF-8: the framework's strings step over a character by its first byte, so a malformed or cut-off
// sequence would make them read past the end of the argument.
juce::StringArray argumentsFromMain (int argc, const char* const* argv);

// Throws ToolError (exitBadCommandLine) with a one-line message on any mistake.
RenderOptions parseCommandLine (const juce::StringArray& arguments);

// Strict number parsing: the whole text must be a finite number. Also used for --set values.
bool parseNumber (const juce::String& text, double& result);

juce::String usageText();

// The program's name and the version of the build, as --version prints it.
juce::String versionText();
