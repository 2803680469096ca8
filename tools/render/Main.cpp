#include "CommandLine.h"
#include "PluginControl.h"
#include "RenderCommand.h"
#include "ToolError.h"

#include "engine/PluginProcessor.h"
#include "state/FactoryPresets.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int run (const juce::StringArray& arguments)
{
    const auto options = parseCommandLine (arguments);

    switch (options.command)
    {
    case RenderOptions::Command::help:
        std::cout << usageText();
        return exitOk;

    case RenderOptions::Command::version:
        std::cout << versionText();
        return exitOk;

    case RenderOptions::Command::listPresets:
        for (const auto& name : FactoryPresets::names())
            std::cout << name << "\n";
        return exitOk;

    case RenderOptions::Command::listParameters:
    {
        HalvexAudioProcessor processor;
        std::cout << describeParameters (processor);
        return exitOk;
    }

    case RenderOptions::Command::makeDemo:
        return writeDemoInput (options.demoOutput);

    case RenderOptions::Command::render:
        break;
    }

    return runRender (options);
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter tree and the preset manager expect JUCE's message manager to exist, as in a host.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // Parsing happens inside the try too, so a bad command line ends like a failed render, with a
    // message and the exit code the error carries. A processor made in run() is destroyed before
    // juceRuntime shuts JUCE down.
    try
    {
        return run (argumentsFromMain (argc, argv));
    }
    catch (const ToolError& error)
    {
        std::cerr << "tovrin2-render: error: " << error.message << std::endl;
        return error.exitCode;
    }
}
