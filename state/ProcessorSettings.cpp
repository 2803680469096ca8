/*
 * Copies the stored settings into the processor's atomic mirrors and passes later changes to the
 * settings store. openSettings must run first, because writeSetting dereferences the object it
 * opens.
 */
#include "engine/PluginProcessor.h"
#include "state/SettingsStore.h"

void HalvexAudioProcessor::openSettings()
{
    settings = SettingsStore::open();

    // A mirror holds 1 for true and 0 for false.
    const auto load = [this] (std::atomic<float>& mirror, const char* key)
    { mirror.exchange (settings->getBoolValue (key) ? 1.0f : 0.0f); };

    load (visualiser, SettingsStore::visualiserKey);
    load (showToolbar, SettingsStore::showToolbarKey);
    load (pencil, SettingsStore::pencilKey);
    load (eraser, SettingsStore::eraserKey);
    load (snap, SettingsStore::snapKey);
    load (curveSnap, SettingsStore::curveSnapKey);
}

void HalvexAudioProcessor::writeSetting (std::atomic<float>* mirror, const juce::String& key, bool value)
{
    SettingsStore::write (*settings, mirror, key, value);
}
