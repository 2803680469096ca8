#pragma once

#include "editor/UserInterface.h"

// Every open editor of the process draws through one UserInterface, made the framework's default look and
// feel while any editor is open. The last editor to close puts the framework's own default back before the
// shared object is freed, so nothing is left pointing at it.
class SharedLookAndFeel
{
public:
    SharedLookAndFeel();
    ~SharedLookAndFeel();

    UserInterface& get() { return *userInterface; }

private:
    juce::SharedResourcePointer<UserInterface> userInterface;

    JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
};
