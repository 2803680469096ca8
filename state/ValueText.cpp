#include "state/ValueText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double thousand = 1000.0;

// A word that may follow the number, in lower case without spaces, and what it multiplies the number by.
struct Scale
{
    juce::String word;
    double factor;
};

std::vector<Scale> scalesFor (const juce::String& unit)
{
    const auto base = unit.toLowerCase().removeCharacters (" ");
    std::vector<Scale> scales{{"", 1.0}, {"k", thousand}};
    if (base.isNotEmpty())
        scales.push_back ({base, 1.0});
    if (base == "hz")
        scales.push_back ({"khz", thousand});
    if (base == "ms")
        scales.push_back ({"s", thousand});
    return scales;
}

// Choices compared as a person would read them: case and spaces aside, and the note values' long words
// written the way the choices abbreviate them.
juce::String comparableChoice (const juce::String& text)
{
    return text.toLowerCase()
        .removeCharacters (" \t")
        .replace ("triplet", "t")
        .replace ("dotted", "d")
        .replace ("bars", "bar");
}

std::optional<double> choiceIndex (const juce::String& text, const juce::StringArray& choices)
{
    const auto typed = comparableChoice (text);
    for (int i = 0; i < choices.size(); ++i)
        if (comparableChoice (choices[i]) == typed)
            return i;
    return std::nullopt;
}

// The number the text starts with and the text after it. The number is what a person writes: an optional
// sign, digits with an optional decimal point and exponent; "inf", "nan" and numbers too large for a
// double are not values.
std::optional<std::pair<double, juce::String>> leadingNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }

    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value);
    if (error != std::errc() || !std::isfinite (value))
        return std::nullopt;

    return std::pair{value, juce::String::fromUTF8 (stop, (int)(end - stop))};
}
} // namespace

namespace ValueText
{
std::optional<double> parse (const juce::String& text, const juce::String& unit,
                             const juce::StringArray& choices)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    if (!choices.isEmpty())
        return choiceIndex (trimmed, choices);

    const auto number = leadingNumber (trimmed);
    if (!number.has_value())
        return std::nullopt;

    const auto word = number->second.toLowerCase().removeCharacters (" \t");
    for (const auto& scale : scalesFor (unit))
        if (word == scale.word)
            return number->first * scale.factor;

    return std::nullopt;
}
} // namespace ValueText
