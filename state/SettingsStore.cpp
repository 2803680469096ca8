#include "state/SettingsStore.h"

#include "state/ExternalText.h"
#include "state/XmlText.h"

#include <cmath>

namespace SettingsStore
{
juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options result;
    result.applicationName = "Tovrin 2";
    result.filenameSuffix = ".settings";
    result.folderName = "Tovrin 2";
    result.osxLibrarySubFolder = "Application Support/Varkel Audio";
    result.commonToAllUsers = false;
    result.ignoreCaseOfKeyNames = true;
    result.doNotSave = false;
    result.millisecondsBeforeSaving = 100;
    result.storageFormat = juce::PropertiesFile::storeAsXML;
    result.processLock = nullptr;
    return result;
}

juce::File file()
{
#if JUCE_MAC
    return options().getDefaultFile();
#else
    // The framework would put the folder straight into the home folder here; the application data folder
    // (~/.config on Linux, AppData\Roaming on Windows) is where users look for it.
    const auto opts = options();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Varkel Audio")
        .getChildFile (opts.folderName)
        .getChildFile (opts.applicationName + opts.filenameSuffix);
#endif
}

namespace
{
// Whether the framework's reader of the settings file may be given it. That reader takes the forms of UTF-8
// the standard forbids (copying such text later runs past its end), never finishes parsing a processing
// instruction followed by text inside an element, and reads binary formats this store never writes. Only a
// file of well-formed UTF-8 that parses as XML without those goes to it.
bool isSafeToRead (const juce::File& settingsFile)
{
    juce::MemoryBlock bytes;
    if (!settingsFile.loadFileAsData (bytes))
        return true; // nothing the framework could read either

    return ExternalText::isWellFormedUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()) &&
           XmlText::parse (ExternalText::decode (bytes.getData(), bytes.getSize())) != nullptr;
}

// A damaged file is moved aside, where the user can still find it, and the settings start from their
// defaults. Where it cannot be moved, or removed, the store gets no file at all: it keeps the settings for
// this session and saves nothing over the damaged one.
juce::File readableSettingsFile (const juce::File& settingsFile)
{
    if (!settingsFile.existsAsFile() || isSafeToRead (settingsFile))
        return settingsFile;

    const auto aside = settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged");
    if (settingsFile.moveFileTo (aside) || settingsFile.deleteFile())
        return settingsFile;
    return {};
}
} // namespace

std::unique_ptr<juce::PropertiesFile> open (const juce::File& settingsFile)
{
    auto store = std::make_unique<juce::PropertiesFile> (readableSettingsFile (settingsFile), options());

    // A damaged file may have left some values behind; start from nothing so every key takes its default.
    if (!store->isValidFile())
        store->clear();

    for (const auto& key : keys)
        if (!store->containsKey (key.name))
            store->setValue (key.name, juce::var (key.defaultValue));

    return store;
}

void write (juce::PropertiesFile& store, std::atomic<float>* mirror, const juce::String& key, bool value)
{
    if (mirror != nullptr)
        mirror->exchange (value ? 1.0f : 0.0f);

    store.setValue (key, juce::var (value));
}

std::optional<ToolbarPlace> readToolbarPosition (const juce::PropertiesFile& store)
{
    // The file is the user's: a share may be missing, text, infinite or far outside the graph.
    const auto share = [&store] (const char* key) -> std::optional<float>
    {
        const auto text = store.getValue (key).trim();
        if (!text.containsOnly ("0123456789.-+eE") || !text.containsAnyOf ("0123456789"))
            return std::nullopt;
        const auto value = text.getDoubleValue();
        if (!std::isfinite (value))
            return std::nullopt;
        return (float)juce::jlimit (0.0, 1.0, value);
    };

    const auto across = share (toolbarXKey), down = share (toolbarYKey);
    if (!across.has_value() || !down.has_value())
        return std::nullopt;
    return ToolbarPlace{*across, *down};
}

void writeToolbarPosition (juce::PropertiesFile& store, ToolbarPlace place)
{
    store.setValue (toolbarXKey, juce::jlimit (0.0, 1.0, (double)place.across));
    store.setValue (toolbarYKey, juce::jlimit (0.0, 1.0, (double)place.down));
}
} // namespace SettingsStore
