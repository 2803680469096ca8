#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Graph;
class HalvexAudioProcessor;

// The envelope's export to and import from envelope document files, through the system's file chooser.
// An export writes the whole file or nothing; an import that cannot be read changes nothing. Either says
// so in the window when it fails.
class EnvelopeFiles
{
public:
    EnvelopeFiles (HalvexAudioProcessor& processor, Graph& graph, juce::Component& window);
    ~EnvelopeFiles();

    void chooseExportFile();
    void chooseImportFile();

    // What the choosers do with the file picked; true when it worked.
    bool exportTo (const juce::File& file);
    bool importFrom (const juce::File& file);

private:
    void tellFailure (const juce::String& title, const juce::String& message);

    HalvexAudioProcessor& processor;
    Graph& graph;
    juce::Component& window;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (EnvelopeFiles)
};
