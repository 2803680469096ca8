#include "state/VarkelPresets.h"

#include "state/FactoryPresets.h"
#include "state/PresetFile.h"

#include <iostream>

namespace
{
constexpr int unmarkedAfterLoadMs = 200;
const juce::String deletedName ("*deleted*");

const juce::String modifiedMarker ("*");

// A name from a saved project, the box or the save panel could hold a path ("../x"); it must never reach
// outside the preset folder. "*" marks a changed preset, so no preset's own name may carry one.
bool isPlainFileName (const juce::String& name)
{
    for (auto c = name.getCharPointer(); !c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f || *c == '/' || *c == '\\' || *c == '*')
            return false;
    return name.removeCharacters (". ").isNotEmpty();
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
}

VarkelPresets::~VarkelPresets()
{
    presetName.removeListener (this);
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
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
    // leaves the time of the change for the message thread (followOtherThreads) to mark.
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

void VarkelPresets::followOtherThreads()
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

    // A changed preset still stands for the file it was loaded from.
    if ((name == sourceName || name == sourceName + modifiedMarker) && sourceFile.has_value())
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
void VarkelPresets::savePreset (const Questions& questions)
{
    if (questions.askForName == nullptr)
        return;

    // The current name is offered to save over; a factory name too, as the start of a new one.
    auto proposed = getPresetName();
    if (proposed == deletedName)
        proposed = {};
    questions.askForName (
        "Save Preset", proposed.removeCharacters (modifiedMarker), "Save",
        [self = juce::WeakReference<VarkelPresets> (this), questions] (const juce::String& name)
        {
            if (self != nullptr)
                self->saveUnderName (name, questions);
        });
}

std::optional<juce::File> VarkelPresets::userPresetFileFor (const juce::String& typedName) const
{
    auto name = typedName.trim();
    if (name.endsWithIgnoreCase (presetExtension))
        name = name.dropLastCharacters (presetExtension.length()).trimEnd();

    if (!isPlainFileName (name))
        return std::nullopt;
    return getUserPresetFolder().getChildFile (name + presetExtension);
}

void VarkelPresets::saveUnderName (const juce::String& typedName, const Questions& questions)
{
    const auto tell = [questions] (const juce::String& message, std::function<void()> afterwards)
    {
        if (questions.tell != nullptr)
            questions.tell ("Save Preset", message, std::move (afterwards));
    };
    const auto weakThis = juce::WeakReference<VarkelPresets> (this);

    const auto file = userPresetFileFor (typedName);
    if (!file.has_value())
    {
        // Asked again with the same text, so that a typing mistake is mended rather than typed anew.
        const auto message =
            typedName.trim().isEmpty()
                ? juce::String ("Please type a name for the preset.")
                : "'" + typedName.trim() +
                      "' cannot be a preset name: it must not be only dots or hold /, \\ or *.";
        tell (message,
              [weakThis, questions, typedName]
              {
                  if (weakThis != nullptr && questions.askForName != nullptr)
                      questions.askForName ("Save Preset", typedName, "Save",
                                            [weakThis, questions] (const juce::String& name)
                                            {
                                                if (weakThis != nullptr)
                                                    weakThis->saveUnderName (name, questions);
                                            });
              });
        return;
    }

    const auto name = file->getFileNameWithoutExtension();
    const auto save = [weakThis, tell, file = *file]
    {
        if (weakThis != nullptr && !weakThis->saveChosenFile (file))
            tell ("The preset could not be written to " + file.getFullPathName() + ".", nullptr);
    };

    // Only a preset file is asked about; a folder of that name makes the write fail, which is told.
    if (!file->existsAsFile())
    {
        save();
        return;
    }

    if (questions.askToConfirm != nullptr)
        questions.askToConfirm ("Replace Preset",
                                "A preset named '" + name + "' already exists. Do you want to replace it?",
                                "Replace", "Cancel", save);
}

bool VarkelPresets::saveChosenFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    const auto pendingBefore = pendingChangeTime.exchange (0);

    // The new text replaces the old file in one step, so a failed write keeps the earlier preset intact.
    file.getParentDirectory().createDirectory();
    if (!PresetFile::write (parameters, file))
    {
        // Nothing was saved: a change waiting to be marked still belongs to the current name.
        if (pendingBefore != 0)
            pendingChangeTime.store (pendingBefore);
        return false;
    }

    // Changes made so far are in the file; only later ones mark the new name.
    populatePresets();
    setCurrentPreset (file.getFileNameWithoutExtension(), file);
    selectUserEntry (file);
    return true;
}

void VarkelPresets::selectUserEntry (const juce::File& file)
{
    if (presetBox == nullptr)
        return;

    // By the entry's ID, not its text: a user preset may share its name with a factory preset, and the box
    // would pick the first entry of that name.
    for (const auto& [id, entryFile] : userFiles)
        if (entryFile == file)
        {
            presetBox->setSelectedId (id, juce::dontSendNotification);
            return;
        }
}

void VarkelPresets::deletePreset (const AskToConfirm& askToConfirm)
{
    const auto file = getCurrentPresetFile();
    if (askToConfirm == nullptr || !file.existsAsFile())
        return;

    // The file is the one the question names, even if the current preset changes while it is asked.
    askToConfirm ("Delete Preset",
                  "Are you sure you want to delete '" + file.getFileNameWithoutExtension() + "'?", "Delete",
                  "Cancel",
                  [self = juce::WeakReference<VarkelPresets> (this), file]
                  {
                      if (self != nullptr)
                          self->deleteConfirmed (file);
                  });
}

bool VarkelPresets::canDeleteCurrentPreset() const
{
    return getCurrentPresetFile().existsAsFile();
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

    populatePresets();
    presetBox->setText (getPresetName(), juce::dontSendNotification);
}

void VarkelPresets::setDeleteButton (juce::Button* button)
{
    deleteButton = button;
    syncPresetBox();
}

void VarkelPresets::syncPresetBox()
{
    // Checked on every tick too, so a file deleted or put back from outside shows as well.
    if (deleteButton != nullptr)
        deleteButton->setEnabled (canDeleteCurrentPreset());

    if (presetBox == nullptr)
        return;

    const auto name = getPresetName();
    if (presetBox->getText() != name)
        presetBox->setText (name, juce::dontSendNotification);
}
