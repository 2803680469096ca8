// tovrin2-docs-pictures FOLDER: draws every picture of the manual from the plug-in's real window into
// FOLDER (scripts/make-docs.sh runs it for docs/images). Each picture replaces its file only once it is
// complete.

#include "Scenes.h"
#include "Snapshot.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <stdexcept>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tovrin2-docs-pictures FOLDER" << std::endl;
        return 2;
    }

    // The window expects JUCE's message manager, as in a host.
    docs::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    try
    {
        if (!folder.isDirectory() && !folder.createDirectory())
            throw std::runtime_error ("cannot make the folder " + folder.getFullPathName().toStdString());
        for (const auto& picture : takeManualPictures())
        {
            const auto file = folder.getChildFile (picture.fileName);
            docs::writePng (picture.image, file);
            std::cout << file.getFullPathName() << "  " << picture.image.getWidth() << "x"
                      << picture.image.getHeight() << std::endl;
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << "tovrin2-docs-pictures: error: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
