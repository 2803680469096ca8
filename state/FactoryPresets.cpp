/*
 * Provides the ordered list of factory names and finds a preset's text among the embedded
 * resources. The two are independent: findText does not consult names(), so a listed name without
 * a matching resource simply yields empty text.
 */
#include "state/FactoryPresets.h"

#include "BinaryData.h"

#include <cstring>

namespace FactoryPresets
{
const juce::StringArray& names()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const juce::StringArray list{
        "Init",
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
        "Wuw Cha Chaa 2",
    };
    return list;
}

juce::String findText (const juce::String& name)
{
    const auto fileName = name + ".tvrn2preset";

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* resourceName = BinaryData::namedResourceList[i];
        // Resources are keyed by C++ identifiers, which cannot hold the spaces or signs of a name
        // like "2 Bar Riser +", so the comparison uses the original file name.
        const auto* originalName = BinaryData::getNamedResourceOriginalFilename (resourceName);

        if (originalName == nullptr || fileName != juce::String::fromUTF8 (originalName))
            continue;

        int size = 0;
        // This call also fills in size, which bounds the search for the zero byte below.
        const auto* data = BinaryData::getNamedResource (resourceName, size);
        if (data == nullptr)
            return {};

        // The text ends at the first zero byte, like any C string the resource compiler wrote.
        const auto length = (int)::strnlen (data, (size_t)size);
        return juce::String::fromUTF8 (data, length);
    }

    return {};
}
} // namespace FactoryPresets
