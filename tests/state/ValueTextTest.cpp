#include "state/ValueText.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
const juce::StringArray noteValues{"1/32 T", "1/32",  "1/16 T", "1/32 D", "1/16",   "1/8 T",   "1/16 D",
                                   "1/8",    "1/4 T", "1/8 D",  "1/4",    "1/2 T",  "1/4 D",   "1/2",
                                   "1/2 D",  "1 Bar", "2 Bars", "4 Bars", "8 Bars", "16 Bars", "32 Bars"};
} // namespace

TEST (ValueText, ReadsNumbersWithOrWithoutTheirUnitAndThousands)
{
    struct Case
    {
        const char* text;
        const char* unit;
        std::optional<double> value;
    };
    const Case cases[] = {
        // The unit written or left out, in any case, with or without a space.
        {"500", "Hz", 500.0},
        {"500 Hz", "Hz", 500.0},
        {"500hz", "Hz", 500.0},
        {"500HZ", "Hz", 500.0},
        {"  500  Hz ", "Hz", 500.0},
        {"15000.0Hz", "Hz", 15000.0}, // what the box itself shows
        // Thousands, with or without the unit.
        {"2k", "Hz", 2000.0},
        {"2K", "Hz", 2000.0},
        {"2 kHz", "Hz", 2000.0},
        {"2.5kHz", "Hz", 2500.0},
        {".5k", "Hz", 500.0},
        {"1e3", "Hz", 1000.0},
        {"50 %", "%", 50.0},
        {"50%", "%", 50.0},
        {"87", "%", 87.0},
        {"-25%", "%", -25.0},
        {"+25", "%", 25.0},
        {"120 ms", "ms", 120.0},
        {"120MS", "ms", 120.0},
        {"1.5 s", "ms", 1500.0},
        {"2k", "ms", 2000.0},
        {"7", "", 7.0},
        // Not values: the caller keeps what it had.
        {"abc", "%", std::nullopt},
        {"", "%", std::nullopt},
        {"   ", "Hz", std::nullopt},
        {"%", "%", std::nullopt},
        {"k", "Hz", std::nullopt},
        {"50 Hz", "%", std::nullopt},  // another parameter's unit
        {"2 MHz", "Hz", std::nullopt}, // a scale nobody means here
        {"1.5 s", "Hz", std::nullopt}, // seconds only where the unit is time
        {"120 ms", "", std::nullopt},  // no unit at all where the parameter has none
        {"1/4", "Hz", std::nullopt},   // a note value is not a frequency
        {"2,5k", "Hz", std::nullopt},  // a comma could be a decimal or a thousands separator
        {"1 000", "Hz", std::nullopt}, // neither can a space inside the number
        {"5x", "%", std::nullopt},
        {"x5", "%", std::nullopt},
        {"--5", "%", std::nullopt},
        {"+-5", "%", std::nullopt},
        {"0x10", "%", std::nullopt},
        {"nan", "%", std::nullopt},
        {"inf", "Hz", std::nullopt},
        {"1e400", "Hz", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.text + "' in '" + c.unit + "'");
        const auto value = ValueText::parse (c.text, c.unit);
        ASSERT_EQ (value.has_value(), c.value.has_value());
        if (c.value.has_value())
        {
            EXPECT_DOUBLE_EQ (*value, *c.value);
        }
    }
}

TEST (ValueText, ReadsTheNameOfAChoiceAsAPersonWritesIt)
{
    struct Case
    {
        const char* text;
        std::optional<double> index;
    };
    const Case cases[] = {
        {"1/4", 10.0},
        {"1/8", 7.0},
        {"1/32 T", 0.0},
        {"1/32t", 0.0},
        {"1/4 triplet", 8.0},
        {"1/4 dotted", 12.0},
        {"1/8D", 9.0},
        {"1 bar", 15.0},
        {"1 Bars", 15.0},
        {"2 bar", 16.0},
        {"32BARS", 20.0},
        {" 1/2 ", 13.0},
        // Not a choice: no index is guessed, not even for a number.
        {"1/3", std::nullopt},
        {"3 Bars", std::nullopt},
        {"10", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.text + "'");
        const auto index = ValueText::parse (c.text, {}, noteValues);
        ASSERT_EQ (index.has_value(), c.index.has_value());
        if (c.index.has_value())
        {
            EXPECT_EQ (*index, *c.index);
        }
    }

    // Other choices by their own names.
    EXPECT_EQ (ValueText::parse ("hpf", {}, {"Off", "LPF", "BPF", "HPF"}), 3.0);
}
