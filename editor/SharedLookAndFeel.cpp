#include "editor/SharedLookAndFeel.h"

SharedLookAndFeel::SharedLookAndFeel()
{
    userInterface->installAsDefault();
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    if (userInterface.getReferenceCount() == 1 &&
        &juce::LookAndFeel::getDefaultLookAndFeel() == static_cast<juce::LookAndFeel*> (&userInterface.get()))
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        // Fonts resolved while it was the default hold its typefaces; later text finds the system's again.
        juce::Typeface::clearTypefaceCache();
    }
}
