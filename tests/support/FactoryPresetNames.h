#pragma once

#include <juce_core/juce_core.h>

// The factory presets a host lists as programs, in program order, written out by hand: the names are what
// users and saved projects know them by.
inline const juce::StringArray expectedFactoryPresetNames{"Init",
                                                          "2 Bar Riser +",
                                                          "4 Bar Uplifter",
                                                          "Beating Sub",
                                                          "Croydub 2010",
                                                          "Dotted Francis",
                                                          "Fakechain 1",
                                                          "Fakechain 2",
                                                          "Fakechain 3",
                                                          "Fakechain 4",
                                                          "Funky Goat Horns",
                                                          "Gate Triplet",
                                                          "Gentle Vocal Chop",
                                                          "Laser Shots",
                                                          "Let's Dance",
                                                          "Mau6 Pads",
                                                          "Pancake Rise",
                                                          "Pumping HPF",
                                                          "Subchain",
                                                          "Trip Swing",
                                                          "Wuw Cha Chaa",
                                                          "Wuw Cha Chaa 2"};
