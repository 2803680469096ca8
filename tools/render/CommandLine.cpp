#include "CommandLine.h"

#include "ToolError.h"
#include "state/ExternalText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
// The --bpm message spells out 1 and 999 as text, so it has to change together with these limits;
// the block and picture messages take theirs from the constants.
constexpr double lowestBpm = 1.0, highestBpm = 999.0;
constexpr int largestBlock = 65536;
constexpr int smallestPicture = 64, largestPicture = 8192;

[[noreturn]] void badCommandLine (const juce::String& message)
{
    fail (exitBadCommandLine, message);
}

// Goes through parseNumber and then insists on a whole value: "512.0" gives 512 and "1e3" gives
// 1000, while "1.5" fails because its floor is 1. result is written only on success.
bool parseInteger (const juce::String& text, int& result)
{
    double value = 0.0;
    // The limit of 1.0e9 is below the largest 32-bit int, so the cast that follows cannot
    // overflow.
    if (!parseNumber (text, value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = (int)value;
    return true;
}

// "1200x400"
bool parsePictureSize (const juce::String& text, int& width, int& height)
{
    // A position of -1 (no separator) and of 0 (no width) are both refused by the test for > 0.
    // For "1200x400" the separator is at 4, which leaves "1200" and "400". The width may already
    // be stored when the height turns out not to parse.
    const auto separator = text.indexOfAnyOf ("xX");
    return separator > 0 && parseInteger (text.substring (0, separator), width) &&
           parseInteger (text.substring (separator + 1), height);
}

// Walks the arguments; options take their value from the next argument or after "=".
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

    bool atEnd() const { return position >= arguments.size(); }

    // Returns the next argument, without its "=value" part if it is a long option; that part waits
    // for valueFor or noValueFor. The split is at the first "=", so "--set=cut=500" becomes
    // "--set" with "cut=500" pending. Arguments that do not start with "--" come back whole, which
    // keeps an "=" in a file name intact. Call it only while atEnd is false.
    juce::String next()
    {
        // Dropping the old value first keeps it from being taken for the value of a later option.
        pendingValue.reset();
        auto argument = arguments[position++];

        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            pendingValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
        }
        return argument;
    }

    // Belongs directly after the next call that returned the option. A value given with "=" takes
    // precedence; otherwise the following argument is consumed as it stands, even if it begins
    // with a dash. "--bpm -5" therefore reaches the range check with "-5" and is not read as a
    // missing value.
    juce::String valueFor (const juce::String& option)
    {
        if (pendingValue.has_value())
        {
            auto value = *pendingValue;
            pendingValue.reset();
            if (value.isEmpty())
                badCommandLine ("option " + option + " needs a value");
            return value;
        }

        if (atEnd())
            badCommandLine ("option " + option + " needs a value");

        return arguments[position++];
    }

    // An option without a value must not be given one with "=".
    void noValueFor (const juce::String& option) const
    {
        if (pendingValue.has_value())
            badCommandLine ("option " + option + " takes no value");
    }

private:
    // Held by reference, so the list has to outlive the reader.
    const juce::StringArray& arguments;
    int position = 0;
    // An optional tells "--quiet=" (present but empty, an error) from "--quiet" (absent), which an
    // empty string could not.
    std::optional<juce::String> pendingValue;
};

// Relative paths are resolved against the working directory; getChildFile returns an absolute path
// unchanged.
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

// Applies the rules that need the whole command line, and moves the positional arguments into
// input and output. No positional argument at all is allowed here, because a preset, a picture or
// a state can be written without audio.
void checkConsistency (RenderOptions& options, const juce::StringArray& positional)
{
    // Help, the lists and the demo ignore positional arguments and render options, so these are
    // not checked for them.
    if (options.command != RenderOptions::Command::render)
        return;

    if (positional.size() == 2)
    {
        options.input = fileArgument (positional[0]);
        options.output = fileArgument (positional[1]);
        options.hasAudio = true;
    }
    else if (positional.size() == 1)
    {
        badCommandLine ("expected INPUT and OUTPUT, got only '" + positional[0] + "'");
    }
    else if (positional.size() > 2)
    {
        badCommandLine ("unexpected argument '" + positional[2] + "' (expected INPUT and OUTPUT only)");
    }

    if (!options.hasAudio)
    {
        const std::pair<const juce::File*, const char*> renderOnly[] = {
            {&options.midiIn, "--midi-in"},
            {&options.midiOut, "--midi-out"},
            {&options.sidechain, "--sidechain"},
        };
        // A default-constructed File stands for an option that was not given, here and in the
        // checks below.
        for (const auto& [file, option] : renderOnly)
            if (*file != juce::File())
                badCommandLine (juce::String (option) + " needs INPUT and OUTPUT");

        // Without audio at least one of these outputs has to be requested. "--preset NAME" alone,
        // for example, would produce nothing and is refused.
        if (options.savePreset == juce::File() && options.envelopePng == juce::File() &&
            options.windowPng == juce::File() && options.stateOut == juce::File())
            badCommandLine ("nothing to do: give INPUT and OUTPUT (see --help)");
    }

    // Two outputs on one path would leave only one of them.
    juce::Array<juce::File> outputs;
    for (const auto& file : {options.output, options.midiOut, options.stateOut, options.savePreset,
                             options.envelopePng, options.windowPng})
    {
        // Unset outputs are all equal to each other and would otherwise be reported as a clash.
        if (file == juce::File())
            continue;
        if (outputs.contains (file))
            badCommandLine ("two outputs would be written to " + quoted (file));
        outputs.add (file);
    }
}
} // namespace

juce::StringArray argumentsFromMain (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    // Starting at 1 skips the program name and makes the number in the message the argument's
    // position as the user typed it.
    for (int i = 1; i < argc; ++i)
    {
        const auto length = (int)std::strlen (argv[i]);
        if (!ExternalText::isWellFormedUtf8 (argv[i], (size_t)length))
            badCommandLine ("argument " + juce::String (i) + " is not valid UTF-8 text");
        arguments.add (juce::String::fromUTF8 (argv[i], length));
    }
    return arguments;
}

// Surrounding blanks are ignored, but anything left over after the number is an error: for "12abc"
// strtod stops after "12", so end falls short of the text's end. result keeps its old value on
// failure, which lets callers pass a field that holds a default.
bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // ERANGE catches numbers such as "1e999"; isfinite catches "inf" and "nan", which strtod
    // accepts as valid text.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || !std::isfinite (value))
        return false;

    result = value;
    return true;
}

RenderOptions parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;
    bool pictureSizeGiven = false;
    ArgumentReader reader (arguments);

    auto setCommand = [&options] (RenderOptions::Command command)
    {
        // --help wins over everything; the lists over a render.
        if (options.command != RenderOptions::Command::help)
            options.command = command;
    };

    while (!reader.atEnd())
    {
        const auto argument = reader.next();

        if (argument == "--help" || argument == "-h")
        {
            reader.noValueFor (argument);
            options.command = RenderOptions::Command::help;
        }
        else if (argument == "--version")
        {
            reader.noValueFor (argument);
            setCommand (RenderOptions::Command::version);
        }
        else if (argument == "--list-presets")
        {
            reader.noValueFor (argument);
            setCommand (RenderOptions::Command::listPresets);
        }
        else if (argument == "--list-parameters")
        {
            reader.noValueFor (argument);
            setCommand (RenderOptions::Command::listParameters);
        }
        else if (argument == "--make-demo")
        {
            options.demoOutput = fileArgument (reader.valueFor (argument));
            setCommand (RenderOptions::Command::makeDemo);
        }
        else if (argument == "--preset")
        {
            options.preset = reader.valueFor (argument);
        }
        else if (argument == "--set")
        {
            const auto setting = reader.valueFor (argument);
            const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();
            if (!setting.containsChar ('=') || id.isEmpty() || value.isEmpty())
                badCommandLine ("--set expects ID=VALUE, got '" + setting + "'");
            options.settings.push_back ({id, value});
        }
        else if (argument == "--bpm")
        {
            const auto text = reader.valueFor (argument);
            if (!parseNumber (text, options.bpm) || options.bpm < lowestBpm || options.bpm > highestBpm)
                badCommandLine ("--bpm expects a tempo from 1 to 999, got '" + text + "'");
        }
        else if (argument == "--stopped")
        {
            reader.noValueFor (argument);
            options.stopped = true;
        }
        else if (argument == "--block")
        {
            const auto text = reader.valueFor (argument);
            if (!parseInteger (text, options.blockSize) || options.blockSize < 1 ||
                options.blockSize > largestBlock)
                badCommandLine ("--block expects a whole number of samples from 1 to " +
                                juce::String (largestBlock) + ", got '" + text + "'");
        }
        else if (argument == "--png-size")
        {
            const auto text = reader.valueFor (argument);
            pictureSizeGiven = true;
            if (!parsePictureSize (text, options.pngWidth, options.pngHeight) ||
                options.pngWidth < smallestPicture || options.pngHeight < smallestPicture ||
                options.pngWidth > largestPicture || options.pngHeight > largestPicture)
                badCommandLine ("--png-size expects WIDTHxHEIGHT, each from " +
                                juce::String (smallestPicture) + " to " + juce::String (largestPicture) +
                                " pixels, got '" + text + "'");
        }
        else if (argument == "--quiet" || argument == "-q")
        {
            reader.noValueFor (argument);
            options.quiet = true;
        }
        else if (argument == "--midi-in")
            options.midiIn = fileArgument (reader.valueFor (argument));
        else if (argument == "--midi-out")
            options.midiOut = fileArgument (reader.valueFor (argument));
        else if (argument == "--sidechain")
            options.sidechain = fileArgument (reader.valueFor (argument));
        else if (argument == "--state-in")
            options.stateIn = fileArgument (reader.valueFor (argument));
        else if (argument == "--state-out")
            options.stateOut = fileArgument (reader.valueFor (argument));
        else if (argument == "--envelope-in")
            options.envelopeIn = fileArgument (reader.valueFor (argument));
        else if (argument == "--save-preset")
            options.savePreset = fileArgument (reader.valueFor (argument));
        else if (argument == "--envelope-png")
            options.envelopePng = fileArgument (reader.valueFor (argument));
        else if (argument == "--window-png")
            options.windowPng = fileArgument (reader.valueFor (argument));
        else if (argument.startsWith ("-") && argument != "-")
            badCommandLine ("unknown option '" + argument + "' (see --help)");
        else
            positional.add (argument);
    }

    if (options.command == RenderOptions::Command::render && pictureSizeGiven &&
        options.envelopePng == juce::File())
        badCommandLine ("--png-size needs --envelope-png");

    checkConsistency (options, positional);
    return options;
}

juce::String usageText()
{
    return R"(Usage:
  tovrin2-render INPUT OUTPUT.wav [options]   render an audio file through Tovrin 2
  tovrin2-render --list-presets                the factory presets, one per line
  tovrin2-render --list-parameters             index, ID, name, min, max, default, automatable
  tovrin2-render --make-demo FILE.wav          write a short synthesised input to try presets on
  tovrin2-render --help
  tovrin2-render --version                     the program's version

INPUT is a mono or stereo WAV, AIFF or FLAC file. OUTPUT is written as 32-bit float WAV with the
input's sample rate and channels; it appears only when the whole render succeeded. The plug-in's
latency (its lookahead, "look") is compensated as a host does, so OUTPUT lines up with INPUT.

Options:
  --preset NAME|FILE       a factory preset by exact name ("Laser Shots") or a .tvrn2preset file
  --set ID=VALUE           set one parameter in its own units, after --preset (repeatable),
                           e.g. --set cut=500 --set 3nodeY=0.25 --set 1cType=2 --set sync=10
  --envelope-in FILE       replace the whole envelope, after --preset/--set, by the points of an
                           envelope document (XML, one element per point:
                           <Point index="0" enabled="1" x="0" y="0.5" .../>; the older form with
                           0enabled="1" 0nodeX="0" 0nodeY="0.5" ... on the root is read too)
  --bpm BPM                host tempo (default 120)
  --stopped                report a stopped transport (default: playing from the start)
  --block N                block size in samples (default 512)
  --midi-in FILE.mid       MIDI fed to the plug-in at the file's times (tempo map of the file)
  --midi-out FILE.mid      MIDI the plug-in produced, 960 ticks per quarter note at --bpm
  --sidechain FILE         sidechain input (mono or stereo), padded or cut to INPUT's length; with
                           --set chain=1 it replaces the input, with --set trig=Audio (and
                           trigIn=Sidechain, the default) its hits restart the envelope
  --state-in FILE          restore a saved plug-in state before the render
  --state-out FILE         write the plug-in state after the render
  --save-preset FILE       write the parameters after --preset/--set as a .tvrn2preset file
                           (INPUT and OUTPUT may then be left out)
  --envelope-png FILE.png  a picture of one cycle of the envelope with its points
  --png-size WxH           size of that picture (default 1200x400)
  --window-png FILE.png    a picture of the plug-in's window at its default size, showing the
                           parameters after --preset/--set
  --quiet                  no progress bar

Exit codes: 0 success, 2 bad command line, 3 unusable input file, 4 output not written.
)";
}

juce::String versionText()
{
    return juce::String ("tovrin2-render ") + JucePlugin_VersionString + "\n";
}
