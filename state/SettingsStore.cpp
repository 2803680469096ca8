#include "state/SettingsStore.h"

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

std::unique_ptr<juce::PropertiesFile> open (const juce::File& settingsFile)
{
    auto store = std::make_unique<juce::PropertiesFile> (settingsFile, options());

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
} // namespace SettingsStore
