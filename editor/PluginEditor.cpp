#include "editor/PluginEditor.h"

#include "editor/MessageWindow.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/ColourScheme.h"
#include "graph/FocusRing.h"
#include "state/SettingsStore.h"
#include "state/VarkelPresets.h"

#include "BinaryData.h"

namespace
{
namespace id = ParameterIds;

// Whole pixels cannot always give exactly 3:1: 1000 / 333 is 3.003 and 350 / 116 is 3.017.
// DesignCanvas absorbs the difference as a narrow band.
constexpr int defaultWidth = 1000, defaultHeight = 333;
constexpr int minimumWidth = 350, minimumHeight = 116;
constexpr int maximumWidth = 1500, maximumHeight = 500;
constexpr double aspectRatio = 3.0;

// What a MIDI note or an audio trigger does to the envelope; the trigger panel picks which of them count.
const juce::StringArray midiModeItems{"Restart: Off", "One-Shot", "Retrigger"};
const juce::StringArray filterModeItems{"Off", "Low-Pass", "Band-Pass", "High-Pass"};

std::unique_ptr<juce::Drawable> loadDrawable (const void* data, int size)
{
    // The result is null when the data cannot be read as an image, hence the null checks on the
    // logo.
    return juce::Drawable::createFromImageData (data, (size_t)size);
}

bool hasExactly (const juce::ModifierKeys& modifiers, int flags)
{
    // Only these four modifiers are compared, so mouse button flags do not spoil a match. Where
    // command and ctrl are the same key, their flags are the same bit and the mask still works.
    constexpr int relevant = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                             juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    return (modifiers.getRawFlags() & relevant) == flags;
}

// The preset manager's questions, asked in panels over the window.
VarkelPresets::Questions questionsShownIn (juce::Component& window)
{
    const juce::Component::SafePointer<juce::Component> safeWindow (&window);
    VarkelPresets::Questions questions;
    questions.askForName = [safeWindow] (const juce::String& title, const juce::String& proposedName,
                                         const juce::String& confirmText,
                                         std::function<void (const juce::String&)> onName)
    {
        if (safeWindow != nullptr)
            MessageWindow::askForText (*safeWindow, title, proposedName, confirmText, "Cancel",
                                       std::move (onName));
    };
    questions.askToConfirm = [safeWindow] (const juce::String& title, const juce::String& message,
                                           const juce::String& yesText, const juce::String& noText,
                                           std::function<void()> onYes)
    {
        if (safeWindow != nullptr)
            MessageWindow::show (*safeWindow, title, message, yesText, noText,
                                 [onYes = std::move (onYes)] (int result)
                                 {
                                     if (result != 0 && onYes != nullptr)
                                         onYes();
                                 });
    };
    questions.tell = [safeWindow] (const juce::String& title, const juce::String& message,
                                   std::function<void()> afterwards)
    {
        if (safeWindow != nullptr)
            MessageWindow::show (*safeWindow, title, message, "OK", {},
                                 [afterwards = std::move (afterwards)] (int)
                                 {
                                     if (afterwards != nullptr)
                                         afterwards();
                                 });
    };
    return questions;
}

bool isLetter (const juce::KeyPress& key, char letter)
{
    // Either case matches, so 'z' and 'Z' are the same shortcut. Codes of 256 and above are turned
    // away before the conversion.
    const auto code = key.getKeyCode();
    return code < 256 && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)code) ==
                             juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)letter);
}
} // namespace

HalvexAudioProcessorEditor::HalvexAudioProcessorEditor (HalvexAudioProcessor& processorToEdit,
                                                        juce::AudioProcessorValueTreeState& tree)
    : AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit), valueTreeState (tree),
      backgroundPicture (BinaryData::iOS_Graph_Background_Alt_png,
                         BinaryData::iOS_Graph_Background_Alt_pngSize,
                         [safeThis = juce::Component::SafePointer<HalvexAudioProcessorEditor> (this)]
                         {
                             if (safeThis != nullptr)
                                 safeThis->showBackgroundIfDecoded();
                         }),
      toolToolbar (processorToEdit), openGL (*this)
{
    addKeyListener (this);

    background = std::make_unique<juce::DrawableImage>();
    showBackgroundIfDecoded();
    logo = loadDrawable (BinaryData::LogoA_svg, BinaryData::LogoA_svgSize);
    if (logo != nullptr)
        addAndMakeVisible (*logo);

    addGraph();
    addValueControls();
    addPresetBar();
    addModeBoxes();
    addSyncAndTransformButtons();
    addTriggerControls();
    setUpAccessibility();
    setUpTooltips();
    FocusRing::enableWithin (*this);

    // Not buffered to an image: the graph repaints 30 times a second while playing, and each repaint of a
    // child renders that area into the parent's cached image before it reaches the window, so a cache
    // here would copy every frame once more and save nothing.
    if (audioProcessor.settings != nullptr &&
        audioProcessor.settings->getBoolValue (SettingsStore::openGLKey, false))
        openGL.attach();
    settingsMenu->describeRendering = [this] { return openGL.describe(); };

    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (aspectRatio);
    setSize (defaultWidth, defaultHeight);

    resetAttachments ("A");
}

HalvexAudioProcessorEditor::~HalvexAudioProcessorEditor()
{
    audioProcessor.levelViewOpen = false;
    removeKeyListener (this);

    // A question still open goes with the window, unanswered. The framework stops deleting a modal
    // component once its parent is being deleted, so it would otherwise be left behind.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<MessageWindow*> (getChildComponent (i)))
            delete window;

    // The graph and the value controls and pictures go first, in this order; the rest follow in reverse order
    // of declaration, attachments before the controls they bind.
    settingsMenu.reset();
    envelopeFiles.reset();
    graphTools.reset();
    graph.reset();
    ampControl.reset();
    resonanceControl.reset();
    cutoffControl.reset();
    syncControl.reset();
    background.reset();
    logo.reset();
    mixControl.reset();
}

//==============================================================================
void HalvexAudioProcessorEditor::addGraph()
{
    graph = std::make_shared<Graph> (audioProcessor, valueTreeState);
    addAndMakeVisible (*graph);
    graph->addFrameStep ([this] { return feedPlayback(); });
    graph->setMessageHandler ([this] (const juce::String& title, const juce::String& message)
                              { MessageWindow::show (*this, title, message, "OK", {}, nullptr); });

    // The tool toolbar shows inside the settings menu, not in the window itself.
    graphTools = std::make_unique<GraphTools> (audioProcessor, *graph, toolToolbar);
    graphTools->applyStoredSettings();

    envelopeFiles = std::make_unique<EnvelopeFiles> (audioProcessor, *graph, *this);
    settingsMenu = std::make_unique<SettingsMenu> (
        audioProcessor, valueTreeState, *graph, toolToolbar, *this,
        [this] { envelopeFiles->chooseExportFile(); }, [this] { envelopeFiles->chooseImportFile(); });
}

bool HalvexAudioProcessorEditor::feedPlayback()
{
    const auto moved = graph->setPlayPos (audioProcessor.playPosition.load());

    // The graph drops what the queues hold from before it starts reading, and only then does the audio
    // thread hand over rows again; every frame says so again, in case another window of the same
    // instance closed meanwhile.
    const auto showLevels = audioProcessor.visualiser != 0.0f;
    const auto renewed =
        graph->updateHistory (&audioProcessor.outputLevelQueue, &audioProcessor.inputLevelQueue, showLevels);
    audioProcessor.levelViewOpen = showLevels;
    const auto triggering = showTriggering();
    return moved || renewed || triggering;
}

//==============================================================================
void HalvexAudioProcessorEditor::addValueControls()
{
    const auto add = [this] (const char* name, const char* parameterId, const char* suffix, bool modulated)
    {
        auto control =
            std::make_unique<SliderAutomation> (valueTreeState, name, parameterId, suffix, modulated);
        // addAndMakeVisible() does not take ownership; the returned pointer does, so each result
        // must be kept in a member.
        addAndMakeVisible (*control);
        return control;
    };

    // The sync parameter is only the starting choice: switchSyncControl() moves this knob to the
    // time parameter when the Sync button is off.
    syncControl = add ("SYNC", id::sync, "", false);
    ampControl = add ("AMP", id::amp, "%", true);
    resonanceControl = add ("RESONANCE", id::res, "%", true);
    cutoffControl = add ("CUTOFF", id::cut, "Hz", true);
    mixControl = add ("MIX", id::mix, "%", true);
}

void HalvexAudioProcessorEditor::addPresetBar()
{
    auto& presets = *audioProcessor.presetManager;

    presetBox = std::make_shared<juce::ComboBox>();
    addAndMakeVisible (*presetBox);
    presetBox->setJustificationType (juce::Justification::centred);
    presetBox->setName ("Presets");
    presetBox->setBufferedToImage (true);
    // Fills the box, shows the current name, keeps it in step and loads what the user picks.
    presets.setPresetBox (presetBox);

    const auto addButton = [this] (juce::TextButton& button, const char* name, std::function<void()> action)
    {
        button.setName (name);
        button.onClick = std::move (action);
        addAndMakeVisible (button);
    };

    addButton (settingsButton, "Settings", [this] { settingsMenu->showFor (settingsButton); });
    addButton (savePresetButton, "Save Button",
               [this] { audioProcessor.presetManager->savePreset (questionsShownIn (*this)); });
    addButton (deletePresetButton, "Bin",
               [this]
               { audioProcessor.presetManager->deletePreset (questionsShownIn (*this).askToConfirm); });
    // Shown disabled while the current preset has no file to delete.
    presets.setDeleteButton (&deletePresetButton);
    addButton (undoButton, "Undo", [this] { undoEdit (false); });
    addButton (redoButton, "Redo", [this] { undoEdit (true); });
    addButton (previousPresetButton, "Last Preset",
               [this] { audioProcessor.presetManager->loadPreviousPreset(); });
    addButton (nextPresetButton, "Next Preset", [this] { audioProcessor.presetManager->loadNextPreset(); });
}

void HalvexAudioProcessorEditor::addModeBoxes()
{
    const auto setUp =
        [this] (juce::ComboBox& box, const juce::StringArray& items, const char* parameterId,
                std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment)
    {
        addAndMakeVisible (box);
        box.setBufferedToImage (true);
        // Ids start at 1 because a combo box uses 0 for "nothing selected". The items must be in
        // place before the attachment is made, since it selects one of them straight away.
        box.addItemList (items, 1);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            valueTreeState, parameterId, box);
    };

    setUp (midiModeBox, midiModeItems, id::midi, midiModeAttachment);
    setUp (filterModeBox, filterModeItems, id::mode, filterModeAttachment);
}

void HalvexAudioProcessorEditor::addSyncAndTransformButtons()
{
    addAndMakeVisible (syncButton);
    syncButton.setButtonText ("Sync");
    // Without this a click would leave the toggle state alone, and both the attachment and
    // switchSyncControl() depend on that state.
    syncButton.setClickingTogglesState (true);
    // The button's attachment sets its state with a synchronous click whenever "syncEn" changes, from a
    // preset, automation or undo as much as from a click; so the click only switches the knob and never
    // replaces the attachment that may be delivering it.
    syncButton.onClick = [this] { switchSyncControl(); };

    for (auto* button : {&halveButton, &doubleButton, &clearButton})
        addAndMakeVisible (*button);
    // The graph is looked up at each click, so these handlers must not run once the destructor has
    // reset it.
    halveButton.onClick = [this] { graph->halveGraph(); };
    doubleButton.onClick = [this] { graph->doubleGraph(); };
    clearButton.onClick = [this] { graph->clearGraph(); };
    halveButton.setButtonText ("/2");
    doubleButton.setButtonText ("x2");
    clearButton.setButtonText ("x");
}

void HalvexAudioProcessorEditor::setUpAccessibility()
{
    // Buttons drawn as icons carry no text; screen readers get a title instead.
    settingsButton.setTitle ("Settings");
    savePresetButton.setTitle ("Save preset");
    deletePresetButton.setTitle ("Delete preset");
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");
    previousPresetButton.setTitle ("Previous preset");
    nextPresetButton.setTitle ("Next preset");
    presetBox->setTitle ("Preset");
    midiModeBox.setTitle ("Restart mode");
    triggerButton.setTitle ("Audio trigger");
    filterModeBox.setTitle ("Filter mode");
    syncButton.setTitle ("Sync to host tempo");
    halveButton.setTitle ("Repeat envelope twice");
    doubleButton.setTitle ("Stretch first half of envelope");
    clearButton.setTitle ("Clear envelope");

    // Tab moves through the window as it reads: the restart mode, the trigger button and its panel while it
    // is open, the preset bar, the filter mode, the knobs column by column, then the transform buttons.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    int order = 1;
    for (juce::Component* component :
         std::initializer_list<juce::Component*>{&midiModeBox, &triggerButton, triggerPanel.get()})
        component->setExplicitFocusOrder (order++);
    for (juce::Component* component : std::initializer_list<juce::Component*>{
             &previousPresetButton, presetBox.get(), &nextPresetButton, &deletePresetButton,
             &savePresetButton, &undoButton, &redoButton, &settingsButton, &filterModeBox,
             cutoffControl.get(), resonanceControl.get(), ampControl.get(), syncControl.get(), &syncButton,
             mixControl.get(), &halveButton, &doubleButton, &clearButton})
        component->setExplicitFocusOrder (order++);
}

//==============================================================================
void HalvexAudioProcessorEditor::resetAttachments (juce::String graphName)
{
    // An empty name falls back to "A", the name the constructor passes.
    if (graphName.isEmpty())
        graphName = "A";

    if (logo != nullptr)
        logo->setVisible (true);
    currentGraphName = graphName;
    graph->setHighlightColour (ColourScheme::graphAccent);

    // The sync knob is left out here because switchSyncControl() resets it at the end, once its
    // parameter is known.
    for (auto* control : {ampControl.get(), resonanceControl.get(), mixControl.get(), cutoffControl.get()})
        control->resetAttachments();

    // Making the attachment may click the button (when its state differs from "syncEn"), which switches the
    // knob already; switching it again below gives the same result.
    syncAttachment.reset();
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        valueTreeState, id::syncEnable, syncButton);
    switchSyncControl();
}

void HalvexAudioProcessorEditor::switchSyncControl()
{
    // With Sync on, the knob drives the sync parameter and shows no unit; with it off, it drives
    // the time parameter in "ms". The parameter is chosen before the attachments are reset so that
    // they bind to the new one.
    if (syncButton.getToggleState())
        syncControl->setEffect ("SYNC", id::sync, "");
    else
        syncControl->setEffect ("SYNC", id::time, "ms");
    syncControl->resetAttachments();
}

void HalvexAudioProcessorEditor::showBackgroundIfDecoded()
{
    // Once a picture is in place its bounds are no longer empty, so repeated calls end here and
    // the image is set only once.
    if (background == nullptr || !background->getDrawableBounds().isEmpty())
        return;

    if (const auto image = backgroundPicture.take(); image.isValid())
    {
        background->setImage (image);
        // The fit depends on the picture's own size, which is known only now, so the layout has to
        // run again even though the window has not changed.
        resized();
        repaint();
    }
}

void HalvexAudioProcessorEditor::finishLoadingBackground()
{
    // The returned image can be dropped because backgroundPicture keeps it, and the next call
    // fetches it again through take().
    backgroundPicture.waitAndTake();
    showBackgroundIfDecoded();
    graph->finishLoadingBackground();
}

//==============================================================================
void HalvexAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The window is declared opaque, so every pixel has to be painted. This fill also provides the
    // plain bands outside the 3:1 area and the whole background until the picture arrives.
    g.fillAll (ColourScheme::windowFill);

    // The background is not a child component, so it is drawn by hand with the transform that
    // resized() gave it.
    if (background != nullptr && !background->getDrawableBounds().isEmpty())
        background->draw (g, 1.0f);
}

//==============================================================================
bool HalvexAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    constexpr int command = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    // The exact match keeps command-shift-Z out of this branch, so it reaches the redo test below.
    if (isLetter (key, 'Z') && hasExactly (modifiers, command))
    {
        undoEdit (false);
        return true;
    }

    if ((isLetter (key, 'Y') && hasExactly (modifiers, command)) ||
        (isLetter (key, 'Z') && hasExactly (modifiers, command | shift)))
    {
        undoEdit (true);
        return true;
    }

    // Returning false passes the key on to whoever else may want it.
    return false;
}

bool HalvexAudioProcessorEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}

void HalvexAudioProcessorEditor::undoEdit (bool redo)
{
    audioProcessor.undoEdit (redo);
    // The selection was made on the envelope as it stood before this step, so it is dropped after
    // the step has been applied.
    graph->clearSelection();
}
