#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The preset manager: keeps the current preset name, loads factory and user presets, fills the editor's
// preset box, saves, deletes and steps through presets, and marks the name with "*" once a parameter
// changes more than 200 ms after a load. One per processor, for the processor's whole life.
//
// Threads: everything runs on the message thread except parameterValueChanged (any thread, including the
// audio thread for host automation) and the name accessors, which the host's state calls may use from
// another thread. The name is guarded by a lock; code outside this class should read and write it
// through getPresetName and setPresetName rather than through presetName directly.
class VarkelPresets : public juce::AudioProcessorParameter::Listener,
                      public juce::Value::Listener
{
public:
    VarkelPresets (juce::AudioProcessorValueTreeState& parameterTree,
                   const juce::Array<juce::AudioProcessorParameter*>& processorParameters,
                   const juce::PopupMenu& factoryPresetMenu, const juce::String& product,
                   const juce::String& extension, int numberOfFactoryPresets);
    ~VarkelPresets() override;

    // "Init" as item 1 and the other factory names, IDs 2 upwards, in the sub-menu "Factory".
    static juce::PopupMenu makeFactoryMenu (const juce::StringArray& factoryNames);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void valueChanged (juce::Value& value) override;
    // What other threads left for the message thread: the modification mark of a parameter changed there,
    // and a name set there shown in the box. The owner calls it on the message thread a few times a
    // second, from the start, not only once an editor is open.
    void followOtherThreads();

    // Applies the named preset (a factory preset, or a file at the top of the user preset folder) and
    // makes `name` the current name, even when nothing could be applied.
    void loadPreset (juce::String name, bool isUser);
    // Applies the preset file and makes its name (the file name without extension) current.
    void loadPresetFile (const juce::File& file);
    void loadPresetFromComboBox();
    void populatePresets();
    void addUserFilesToMenu (juce::File folder);

    // Asks the user a yes-or-no question (title, message, the yes button's text, the no button's text) and
    // calls `onYes` only if the answer is yes. The editor shows its own panel for it.
    using AskToConfirm = std::function<void (const juce::String& title, const juce::String& message,
                                             const juce::String& yesText, const juce::String& noText,
                                             std::function<void()> onYes)>;

    // How the editor asks and tells the user things while saving, in panels of its own.
    struct Questions
    {
        // Asks for a name (title, the name proposed, the confirm button's text); `onName` gets the text
        // typed only if the user confirms.
        std::function<void (const juce::String& title, const juce::String& proposedName,
                            const juce::String& confirmText,
                            std::function<void (const juce::String&)> onName)>
            askForName;
        AskToConfirm askToConfirm;
        // Tells the user something (title, message); `afterwards` runs once it has been read.
        std::function<void (const juce::String& title, const juce::String& message,
                            std::function<void()> afterwards)>
            tell;
    };

    // Asks for a name and saves the current parameters under it in the user preset folder.
    void savePreset (const Questions& questions);
    // Saves under a typed name: the extension is added where it is missing, a name that cannot be a file
    // name is refused with a message (and asked for again), a name already taken asks before replacing.
    void saveUnderName (const juce::String& typedName, const Questions& questions);
    // The file in the user preset folder a typed name saves to; nothing for a name that cannot be a file
    // name there (empty, only dots, a path separator, "*" or a control character).
    std::optional<juce::File> userPresetFileFor (const juce::String& typedName) const;
    // Writes the preset to exactly this file, lists and selects it and makes it the current preset. An
    // empty file changes nothing; false, with nothing changed, when the file could not be written.
    bool saveChosenFile (const juce::File& file);

    // Asks before deleting the current user preset; a preset without a file asks nothing.
    void deletePreset (const AskToConfirm& askToConfirm);
    // The confirmed deletion: removes the file, rebuilds the menu and names the state "*deleted*".
    void deleteConfirmed (const juce::File& file);
    // Whether the current preset has a file "Bin" would delete (a user preset, changed or not).
    bool canDeleteCurrentPreset() const;

    void loadPreviousPreset();
    void loadNextPreset();

    // The editor hands over its preset box: it is filled, shows the current name and is kept in step.
    void setPresetBox (std::shared_ptr<juce::ComboBox> box);
    // The editor's delete button, enabled only while the current preset can be deleted. It may go away
    // before this manager does.
    void setDeleteButton (juce::Button* button);

    juce::String getPresetName() const;
    // Sets a name that comes from outside (the host's state); "Bin" then looks for it by name.
    void setPresetName (const juce::String& name);
    // Applies a modification mark left by a parameter change on another thread. The processor calls it
    // before writing its state so the saved name is the one the user sees.
    void applyPendingModification();

    juce::File getProductFolder() const;
    juce::File getUserPresetFolder() const;
    // The file "Bin" would delete for the current name; a non-existent file when there is none.
    juce::File getCurrentPresetFile() const;

    juce::String productName;
    juce::String presetExtension;
    juce::Value presetName;
    juce::PopupMenu factoryMenu;
    juce::PopupMenu userMenu;
    std::shared_ptr<juce::ComboBox> presetBox;
    juce::AudioProcessorValueTreeState& parameters;
    int numFactoryPresets;
    std::atomic<juce::int64> lastLoadTime{0};

private:
    void step (int direction);
    void markModified (juce::int64 changeTime);
    void syncPresetBox();
    void selectUserEntry (const juce::File& file);
    void setCurrentPreset (const juce::String& name, std::optional<juce::File> source);

    juce::Array<juce::AudioProcessorParameter*> listenedParameters;

    // The user entries of the box by item ID: an entry from a sub-folder loads the file it stands for.
    std::map<int, juce::File> userFiles;
    int nextUserItemId = 0;

    // Where the current preset came from, for "Bin": a file, or a factory preset (an invalid file).
    // Unknown (nullopt) after the host restores a name; then the user preset folder is searched by name.
    juce::String sourceName;
    std::optional<juce::File> sourceFile;

    juce::Component::SafePointer<juce::Button> deleteButton;

    mutable juce::CriticalSection nameLock;

    // Wall-clock time of the last parameter change made off the message thread and not yet marked.
    std::atomic<juce::int64> pendingChangeTime{0};
    static_assert (std::atomic<juce::int64>::is_always_lock_free);

    JUCE_DECLARE_WEAK_REFERENCEABLE (VarkelPresets)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarkelPresets)
};
