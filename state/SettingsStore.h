#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <optional>

// The per-user preferences file shared by every instance: which graph tools are on, whether the
// visualiser and the floating toolbar show, whether the editor draws through OpenGL.
namespace SettingsStore
{
inline constexpr const char* visualiserKey = "Visualiser";
inline constexpr const char* snapKey = "Snap";
inline constexpr const char* curveSnapKey = "CurveSnap";
inline constexpr const char* showToolbarKey = "ShowToolbar";
inline constexpr const char* pencilKey = "Pencil";
inline constexpr const char* eraserKey = "Eraser";
inline constexpr const char* openGLKey = "openGL";
// Where the floating toolbar was left, each a share (0..1) of the room the graph leaves it across and down;
// absent until the user first moves it.
inline constexpr const char* toolbarXKey = "ToolbarX";
inline constexpr const char* toolbarYKey = "ToolbarY";

struct Key
{
    const char* name;
    bool defaultValue;
};

// Every key with its default, in the order a first run writes them.
inline constexpr Key keys[] = {
    {visualiserKey, true}, {snapKey, true},    {curveSnapKey, false}, {showToolbarKey, false},
    {pencilKey, false},    {eraserKey, false}, {openGLKey, true},
};

juce::PropertiesFile::Options options();

// Where the file lives: on macOS the framework's place for the options; elsewhere
// <application data>/Varkel Audio/Tovrin 2/Tovrin 2.settings, beside the other per-user data.
juce::File file();

// Opens the store, reading the file if it exists. A file that cannot be read as settings counts as empty
// and is replaced at the next save; one that is not well-formed UTF-8 XML is first moved aside, beside
// it, as "<name>.damaged". Missing keys get their defaults, which also schedules a save.
std::unique_ptr<juce::PropertiesFile> open (const juce::File& settingsFile = file());

// The writer rule: the mirror first (as 1.0 or 0.0), then the key. The store saves 100 ms later.
void write (juce::PropertiesFile& store, std::atomic<float>* mirror, const juce::String& key, bool value);

// The floating toolbar's place: shares (0..1) of the room across and down.
struct ToolbarPlace
{
    float across = 0.0f, down = 0.0f;
};

// The stored place, clamped to 0..1; none while either share is missing or not a number.
std::optional<ToolbarPlace> readToolbarPosition (const juce::PropertiesFile& store);
void writeToolbarPosition (juce::PropertiesFile& store, ToolbarPlace place);
} // namespace SettingsStore
