/*
 * Checks how a settings row divides its width between a control and its label, and what it leaves
 * alone when one or both are missing. The tests hand the row its parts with setControl and then
 * change the row's size, because the layout runs on resizing.
 */
#include "editor/SettingsSlider.h"

#include <gtest/gtest.h>

TEST (SettingsSlider, RowPutsTheLabelLeftOfTheControl)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> control, label;
    };
    // Wide rows split at 2 * (width / 4); narrow ones start the control at width / 4 and let the label
    // run to 3 * (width / 4).
    const Case cases[] = {{150, {74, 0, 76, 30}, {0, 0, 74, 30}},
                          {111, {54, 0, 57, 30}, {0, 0, 54, 30}},
                          {110, {27, 0, 83, 30}, {0, 0, 81, 30}},
                          {100, {25, 0, 75, 30}, {0, 0, 75, 30}}};
    // The widths 111 and 110 both have a quarter of 27 and sit on either side of the split: the
    // first starts its control at 54, the second at 27.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        juce::Slider slider;
        juce::Label label ({}, "X Grid");
        SettingsSlider row;
        row.setControl (&slider, &label);
        row.addAndMakeVisible (slider);
        label.attachToComponent (&slider, true);
        ASSERT_EQ (label.getParentComponent(), &row);

        // An attached label follows its slider whenever that moves, so the expected label bounds
        // come out only if the row places the label after the slider.
        row.setSize (c.width, 30);
        EXPECT_EQ (slider.getBounds(), c.control);
        EXPECT_EQ (label.getBounds(), c.label);
    }
}

TEST (SettingsSlider, RowWithoutControlLaysOutNothingAndKeepsIdealSize)
{
    juce::Slider slider;
    juce::Label label;
    slider.setBounds (1, 2, 3, 4);
    label.setBounds (5, 6, 7, 8);
    SettingsSlider row;
    row.addAndMakeVisible (slider);
    row.addAndMakeVisible (label);
    row.setSize (150, 30);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 6, 7, 8));

    // With a control but no label only the control is placed.
    row.setControl (&slider, nullptr);
    row.setSize (100, 40);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (25, 0, 75, 40));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 6, 7, 8));

    int width = 150, height = 30;
    row.getIdealSize (width, height);
    EXPECT_EQ (width, 150);
    EXPECT_EQ (height, 30);
}
