#pragma once

#include "editor/PluginEditor.h"
#include "editor/SliderAutomation.h"
#include "engine/PluginProcessor.h"
#include "state/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// A processor with its editor open, in user folders of the test's own.
class EditorTest : public UserFoldersTest
{
protected:
    std::unique_ptr<HalvexAudioProcessor> processor = std::make_unique<HalvexAudioProcessor>();
    std::unique_ptr<HalvexAudioProcessorEditor> editor = openEditor();

    std::unique_ptr<HalvexAudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<HalvexAudioProcessorEditor> (
            dynamic_cast<HalvexAudioProcessorEditor*> (processor->createEditor()));
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    // A child found by component name, by button text where the control carries no name, or by its
    // accessible title.
    template <typename Type = juce::Component>
    Type& child (const juce::String& nameOrText, juce::Component* parent = nullptr)
    {
        for (auto* component : (parent != nullptr ? parent : editor.get())->getChildren())
        {
            auto* button = dynamic_cast<juce::Button*> (component);
            if (component->getName() == nameOrText || component->getTitle() == nameOrText ||
                (button != nullptr && button->getButtonText() == nameOrText))
                if (auto* typed = dynamic_cast<Type*> (component))
                    return *typed;
        }
        throw std::runtime_error ("no child " + nameOrText.toStdString());
    }

    // The first child of a type.
    template <typename Type>
    Type& child()
    {
        for (auto* component : editor->getChildren())
            if (auto* typed = dynamic_cast<Type*> (component))
                return *typed;
        throw std::runtime_error ("no child of the type asked for");
    }

    // The value control whose label reads `name`.
    SliderAutomation& control (const juce::String& name)
    {
        for (auto* component : editor->getChildren())
            if (auto* automation = dynamic_cast<SliderAutomation*> (component))
                if (automation->getLabel().getText() == name)
                    return *automation;
        throw std::runtime_error ("no value control " + name.toStdString());
    }
};
