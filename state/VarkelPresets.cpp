/*
 * Tracks which preset is current and ties three things together: the parameters, the current name
 * and the editor's preset box. A load applies the preset to the parameters, stamps the load time
 * and then records the name with its source file. Parameter callbacks compare their time with that
 * stamp to decide whether the name gets its asterisk, directly on the message thread or through a
 * pending time the timer picks up. The box follows the name through silent writes, while a user's
 * choice comes back through onChange and starts a load.
 */
#include "state/VarkelPresets.h"

#include "state/FactoryPresets.h"
#include "state/PresetFile.h"

#include <iostream>

namespace
{
constexpr int boxSyncIntervalMs = 100;
constexpr int unmarkedAfterLoadMs = 200;
const juce::String deletedName ("*deleted*");

// A name from a saved project or the box could hold a path ("../x"); it must never reach outside the
// preset folder.
bool isPlainFileName (const juce::String& name)
{
    // Dots matter only as the whole name: "a..b" passes, ".." does not.
    return name.isNotEmpty() && !name.containsAnyOf ("/\\") && name != "." && name != "..";
}
} // namespace

VarkelPresets::VarkelPresets (juce::AudioProcessorValueTreeState& parameterTree,
                              const juce::Array<juce::AudioProcessorParameter*>& processorParameters,
                              const juce::PopupMenu& factoryPresetMenu, const juce::String& product,
                              const juce::String& extension, int numberOfFactoryPresets)
    : productName (product), presetExtension (extension), factoryMenu (factoryPresetMenu),
      parameters (parameterTree), numFactoryPresets (numberOfFactoryPresets),
      listenedParameters (processorParameters)
{
    for (auto* parameter : listenedParameters)
        parameter->addListener (this);

    presetName = "Init";
    presetName.addListener (this);
    lastLoadTime = juce::Time::currentTimeMillis();

    // Runs from the start, not only once an editor is open: it also hands over the modification marks of
    // parameter changes made on other threads.
    startTimer (boxSyncIntervalMs);
}

VarkelPresets::~VarkelPresets()
{
    // Callbacks are cut off first, so neither the timer nor a listener runs while members go away.
    // Only this object's share of the box is dropped; its onChange holds a weak reference and does
    // nothing afterwards.
    stopTimer();
    presetName.removeListener (this);
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
    fileChooser.reset();
    presetBox.reset();
}

juce::PopupMenu VarkelPresets::makeFactoryMenu (const juce::StringArray& names)
{
    // IDs are the index plus one because a combo box uses 0 for no selection. Three names give IDs
    // 1 to 3, so with numFactoryPresets at 3 the user entries start at 4.
    juce::PopupMenu menu, factory;
    for (int i = 0; i < names.size(); ++i)
    {
        if (i == 0)
            menu.addItem (1, names[0]);
        else
            factory.addItem (i + 1, names[i]);
    }
    menu.addSubMenu ("Factory", factory);
    return menu;
}

//==============================================================================
void VarkelPresets::parameterValueChanged (int, float)
{
    // Taken here, not when the mark is applied: the timer may run 100 ms later, after a load this
    // change came before.
    const auto now = juce::Time::currentTimeMillis();

    // Host automation may call this on the audio thread, which must not lock or touch the name: it only
    // leaves the time of the change for the message thread (timerCallback) to mark.
    if (juce::MessageManager::existsAndIsCurrentThread())
        markModified (now);
    else
        pendingChangeTime.store (now);
}

void VarkelPresets::parameterGestureChanged (int, bool) {}

void VarkelPresets::valueChanged (juce::Value&)
{
    syncPresetBox();
}

void VarkelPresets::timerCallback()
{
    applyPendingModification();
    syncPresetBox();
}

void VarkelPresets::applyPendingModification()
{
    // One exchange both takes and clears the time. With a separate load and store, a change
    // arriving between them would be wiped; this way it stays for the next tick. Zero means
    // nothing is pending.
    if (const auto changeTime = pendingChangeTime.exchange (0); changeTime != 0)
        markModified (changeTime);
}

void VarkelPresets::markModified (juce::int64 changeTime)
{
    const juce::ScopedLock lock (nameLock);

    const auto name = presetName.toString();
    if (name.containsChar ('*'))
        return;

    // A change made before the latest load, or within 200 ms after it (the load's own changes among
    // them), belongs to the preset as loaded.
    const auto seconds = (double)(changeTime - lastLoadTime.load()) * 0.001;
    // With a load at 1000, a change at 1150 gives 150 and leaves the name alone, one at 1250 gives
    // 250 and marks it. A change from before the load gives a negative number and also returns
    // here.
    if ((juce::int64) (seconds * 1000.0) <= unmarkedAfterLoadMs)
        return;

    presetName = name + "*";
}

//==============================================================================
juce::String VarkelPresets::getPresetName() const
{
    const juce::ScopedLock lock (nameLock);
    return presetName.toString();
}

void VarkelPresets::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (nameLock);
    presetName = name;
    // Where a name from outside came from is unknown; "Bin" then looks for it in the user preset folder.
    sourceName = name;
    // An empty optional means an unknown source, unlike an optional holding an empty File, which
    // means there is known to be no file.
    sourceFile.reset();
}

void VarkelPresets::setCurrentPreset (const juce::String& name, std::optional<juce::File> source)
{
    // Name, source name and source file change under one lock, so getCurrentPresetFile on another
    // thread cannot pair a new name with an old file.
    const juce::ScopedLock lock (nameLock);
    presetName = name;
    sourceName = name;
    sourceFile = std::move (source);
}

juce::File VarkelPresets::getProductFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Varkel Audio")
        .getChildFile (productName);
}

juce::File VarkelPresets::getUserPresetFolder() const
{
    return getProductFolder().getChildFile ("User Presets");
}

juce::File VarkelPresets::getCurrentPresetFile() const
{
    const juce::ScopedLock lock (nameLock);
    const auto name = presetName.toString();

    if (name == sourceName && sourceFile.has_value())
        return *sourceFile;

    if (!isPlainFileName (name))
        return {};

    return getUserPresetFolder().getChildFile (name + presetExtension);
}

//==============================================================================
void VarkelPresets::loadPreset (juce::String name, bool isUser)
{
    // Known to have no file until one is found: this stays for factory presets and for refused
    // names, which still become the current name.
    std::optional<juce::File> source = juce::File();

    if (isUser)
    {
        const auto folder = getUserPresetFolder();
        folder.createDirectory();

        if (isPlainFileName (name))
        {
            const auto file = folder.getChildFile (name + presetExtension);
            PresetFile::applyFile (parameters, file);
            source = file;
        }
    }
    else if (const auto text = FactoryPresets::findText (name); text.isNotEmpty())
    {
        PresetFile::applyText (parameters, text);
    }

    // Stamped after applying, so times left by the preset's own changes lie at or before it. The
    // name follows last: changes on the message thread during the apply can put an asterisk on the
    // old name, which is then replaced.
    lastLoadTime = juce::Time::currentTimeMillis();
    setCurrentPreset (name, source);
}

void VarkelPresets::loadPresetFile (const juce::File& file)
{
    PresetFile::applyFile (parameters, file);
    lastLoadTime = juce::Time::currentTimeMillis();
    setCurrentPreset (file.getFileNameWithoutExtension(), file);
}

void VarkelPresets::loadPresetFromComboBox()
{
    if (presetBox == nullptr)
        return;

    const auto text = presetBox->getText();
    const auto id = presetBox->getSelectedId();

    // Entries up to numFactoryPresets are factory ones; with 40 of them, 41 is the first user
    // entry. Text that matches no entry has ID 0 and takes the factory path below.
    if (id > numFactoryPresets)
    {
        // The entry stands for one file, which may lie in a sub-folder or in the product folder.
        if (const auto entry = userFiles.find (id); entry != userFiles.end())
            loadPresetFile (entry->second);
        else
            loadPreset (text, true);
        return;
    }

    loadPreset (text, false);
    std::cout << "Factory preset selected." << std::endl;
}

//==============================================================================
void VarkelPresets::populatePresets()
{
    if (presetBox == nullptr)
        return;

    // Silent, because a notification would run onChange and load a preset in the middle of the
    // rebuild.
    presetBox->clear (juce::dontSendNotification);
    *presetBox->getRootMenu() = factoryMenu;

    userMenu = {};
    userFiles.clear();
    nextUserItemId = numFactoryPresets + 1;

    addUserFilesToMenu (getUserPresetFolder());
    addUserFilesToMenu (getProductFolder());

    presetBox->getRootMenu()->addSubMenu ("User", userMenu, true);
    syncPresetBox();
}

void VarkelPresets::addUserFilesToMenu (juce::File folder)
{
    if (!folder.isDirectory())
        folder.createDirectory();

    const auto pattern = "*" + presetExtension;
    const auto addItem = [this] (juce::PopupMenu& menu, const juce::File& file)
    {
        const auto id = nextUserItemId++;
        menu.addItem (id, file.getFileNameWithoutExtension());
        userFiles[id] = file;
    };

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
        addItem (userMenu, entry.getFile());

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        const auto subFolder = entry.getFile();
        // The product folder contains the user preset folder, which has been scanned already;
        // without this its presets would be listed twice.
        if (subFolder.getFileName() == "User Presets")
            continue;

        juce::PopupMenu subMenu;
        for (const auto& fileEntry :
             juce::RangedDirectoryIterator (subFolder, false, pattern, juce::File::findFiles))
            addItem (subMenu, fileEntry.getFile());

        if (subMenu.getNumItems() > 0)
            userMenu.addSubMenu (subFolder.getFileName(), subMenu);
    }
}

//==============================================================================
void VarkelPresets::savePreset (juce::Component& parent)
{
    const auto folder = getUserPresetFolder();
    folder.createDirectory();

    // Kept in a member because launchAsync returns at once and destroying the chooser would close
    // the dialog.
    fileChooser =
        std::make_unique<juce::FileChooser> ("Save as", folder, "*" + presetExtension, true, false, &parent);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync (
        flags,
        [self = juce::WeakReference<VarkelPresets> (this)] (const juce::FileChooser& chooser)
        {
            if (self != nullptr)
                self->saveChosenFile (chooser.getResult());
        });
}

void VarkelPresets::saveChosenFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    // Changes made so far are in the file; only later ones should mark the new name.
    pendingChangeTime.store (0);

    // The new text replaces the old file in one step, so a failed write keeps the earlier preset intact.
    PresetFile::write (parameters, file);

    populatePresets();
    // A save leaves lastLoadTime alone, so the next change can mark the name at once.
    setCurrentPreset (file.getFileNameWithoutExtension(), file);
}

void VarkelPresets::deletePreset (const AskToConfirm& askToConfirm)
{
    const auto file = getCurrentPresetFile();
    if (askToConfirm == nullptr || !file.existsAsFile())
        return;

    // The file is the one the question names, even if the current preset changes while it is asked.
    askToConfirm ("Delete Preset", "Are you sure you want to delete '" + getPresetName() + "'?", "Delete",
                  "Cancel",
                  [self = juce::WeakReference<VarkelPresets> (this), file]
                  {
                      if (self != nullptr)
                          self->deleteConfirmed (file);
                  });
}

void VarkelPresets::deleteConfirmed (const juce::File& file)
{
    file.deleteFile();
    populatePresets();
    // The empty File records that there is no file, so a second delete has nothing to ask about.
    // The parameters keep their values.
    setCurrentPreset (deletedName, juce::File());
}

//==============================================================================
void VarkelPresets::loadPreviousPreset()
{
    step (-1);
}

void VarkelPresets::loadNextPreset()
{
    step (1);
}

void VarkelPresets::step (int direction)
{
    if (presetBox == nullptr)
        return;

    // The current entry is the first one with the name, the modified marker ignored.
    presetBox->setText (presetBox->getText().removeCharacters ("*"), juce::dontSendNotification);
    // Text without an entry gives ID 0, so stepping back does nothing and stepping forward goes to
    // item 1.
    const auto id = presetBox->getSelectedId();

    if (direction < 0 && id > 1)
    {
        // Selected silently and loaded by the explicit call; with a notification onChange would
        // load it a second time.
        presetBox->setSelectedId (id - 1, juce::dontSendNotification);
        loadPresetFromComboBox();
    }
    else if (direction > 0 && id < presetBox->getNumItems())
    {
        presetBox->setSelectedId (id + 1, juce::dontSendNotification);
        loadPresetFromComboBox();
    }
}

//==============================================================================
void VarkelPresets::setPresetBox (std::shared_ptr<juce::ComboBox> box)
{
    presetBox = std::move (box);
    if (presetBox == nullptr)
        return;

    presetBox->onChange = [self = juce::WeakReference<VarkelPresets> (this)]
    {
        if (self != nullptr)
            self->loadPresetFromComboBox();
    };

    // Fill first, then set the text: setText selects the entry with the same name, and a name
    // without one, such as "Lead*", is shown as plain text.
    populatePresets();
    presetBox->setText (getPresetName(), juce::dontSendNotification);
    startTimer (boxSyncIntervalMs);
}

void VarkelPresets::syncPresetBox()
{
    if (presetBox == nullptr)
        return;

    const auto name = getPresetName();
    if (presetBox->getText() != name)
        presetBox->setText (name, juce::dontSendNotification);
}
