/*
 * Moves envelopes between the plug-in and document files. Each choose method opens an asynchronous
 * file chooser, whose callback passes the picked file to exportTo() or importFrom(). These go
 * through EnvelopeDocument and report a failure in a message window. An export reads its points
 * from the processor, whereas an import hands the new envelope to the graph.
 */
#include "editor/EnvelopeFiles.h"

#include "editor/MessageWindow.h"
#include "engine/PluginProcessor.h"
#include "graph/EnvelopeDocument.h"
#include "graph/Graph.h"

namespace
{
juce::File startingFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

const juce::String wildcard = juce::String ("*") + EnvelopeDocument::fileExtension;
} // namespace

EnvelopeFiles::EnvelopeFiles (HalvexAudioProcessor& processorToUse, Graph& graphToUse,
                              juce::Component& windowToUse)
    : processor (processorToUse), graph (graphToUse), window (windowToUse)
{
}

EnvelopeFiles::~EnvelopeFiles() = default;

void EnvelopeFiles::chooseExportFile()
{
    // The chooser is a member because launchAsync() returns at once and destroying the chooser
    // would end its dialog. Opening another one replaces it, so at most one is pending.
    chooser = std::make_unique<juce::FileChooser> (
        "Export envelope",
        startingFolder().getChildFile (juce::String ("Envelope") + EnvelopeDocument::fileExtension),
        wildcard);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& finished)
                          {
                              const auto file = finished.getResult();
                              // A cancelled dialog gives an empty File. Otherwise the extension is
                              // added or replaced, so "Lead" and "Lead.txt" both become "Lead"
                              // plus fileExtension.
                              if (file != juce::File())
                                  exportTo (file.withFileExtension (EnvelopeDocument::fileExtension));
                          });
}

void EnvelopeFiles::chooseImportFile()
{
    chooser = std::make_unique<juce::FileChooser> ("Import envelope", startingFolder(), wildcard);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& finished)
                          {
                              const auto file = finished.getResult();
                              if (file != juce::File())
                                  importFrom (file);
                          });
}

bool EnvelopeFiles::exportTo (const juce::File& file)
{
    if (EnvelopeDocument::writeToFile (EnvelopeDocument::readPoints (processor), file))
        return true;
    tellFailure ("Export Failed", "The envelope could not be written to " + file.getFileName() + ".");
    return false;
}

bool EnvelopeFiles::importFrom (const juce::File& file)
{
    if (const auto envelope = EnvelopeDocument::read (file))
    {
        graph.replaceEnvelope (*envelope);
        return true;
    }
    tellFailure ("Import Failed", file.getFileName() + " is not an envelope this plug-in can read.");
    return false;
}

void EnvelopeFiles::tellFailure (const juce::String& title, const juce::String& message)
{
    // The empty cancel text leaves one button, and no callback is passed because there is nothing
    // to decide.
    MessageWindow::show (window, title, message, "OK", {}, nullptr);
}
