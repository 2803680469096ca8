/*
 * Builds an editor for the processor, paints it with its children into an initially transparent
 * image and returns the PNG bytes.
 */
#include "WindowPicture.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::MemoryBlock drawWindowPng (HalvexAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // An editor of another type skips this step.
    if (auto* window = dynamic_cast<HalvexAudioProcessorEditor*> (editor.get()))
        window->finishLoadingBackground();

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The inner scope destroys the Graphics, ending its drawing before the image is encoded.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
