#include "editor/EditorFixture.h"
#include "editor/MessageWindow.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

// The preset bar's saving and deleting, as the window shows them.

using testing_support::runMessageLoop;

namespace
{
void writeUserPreset (const juce::File& file, float cutoff)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tovrin2>\n  <PARAM id=\"cut\" value=\"" +
        juce::String (cutoff, 1) + "\"/>\n</Tovrin2>\n");
}

// How opaque a component's painting is, added up over its pixels.
double paintedAlpha (juce::Component& component)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}
} // namespace

class PresetBarTest : public EditorTest
{
protected:
    MessageWindow* openWindow()
    {
        for (auto* component : editor->getChildren())
            if (auto* window = dynamic_cast<MessageWindow*> (component))
                return window;
        return nullptr;
    }

    // Clicks Save and answers the name panel with `name`; returns the panel that came after it, if any.
    MessageWindow* saveAs (const juce::String& name)
    {
        child<juce::Button> ("Save Button").triggerClick();
        runMessageLoop (30);
        auto* window = openWindow();
        if (window == nullptr)
            return nullptr;
        window->textField.setText (name);
        window->confirmButton.triggerClick();
        runMessageLoop (30);
        return openWindow();
    }

    juce::File userPreset (const juce::String& fileName)
    {
        return folders.userPresetFolder().getChildFile (fileName);
    }
};

TEST_F (PresetBarTest, SaveAsksForANameInTheWindowAndListsTheNewPresetAtOnce)
{
    auto& presetBox = child<juce::ComboBox> ("Presets");
    processor->presetManager->loadPreset ("Laser Shots", false);
    runMessageLoop (30);

    child<juce::Button> ("Save Button").triggerClick();
    runMessageLoop (30);
    auto* window = openWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->title, "Save Preset");
    EXPECT_TRUE (window->textField.isVisible());
    EXPECT_EQ (window->textField.getText(), "Laser Shots");
    EXPECT_EQ (window->confirmButton.getButtonText(), "Save");
    EXPECT_TRUE (window->cancelButton.isVisible());
    EXPECT_EQ (window->getBounds(), editor->getLocalBounds());

    // Return in the field saves, as the Save button does.
    window->textField.setText ("My Gate");
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &window->textField));
    runMessageLoop (30);
    EXPECT_EQ (openWindow(), nullptr);

    EXPECT_TRUE (userPreset ("My Gate.tvrn2preset").existsAsFile());
    EXPECT_FALSE (userPreset ("My Gate").exists());
    EXPECT_EQ (presetBox.getText(), "My Gate");
    EXPECT_GT (presetBox.getSelectedId(), 22);
    EXPECT_TRUE (child<juce::Button> ("Bin").isEnabled());

    // Cancelled, nothing is written.
    child<juce::Button> ("Save Button").triggerClick();
    runMessageLoop (30);
    ASSERT_NE (openWindow(), nullptr);
    openWindow()->textField.setText ("Never");
    openWindow()->cancelButton.triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (openWindow(), nullptr);
    EXPECT_FALSE (userPreset ("Never.tvrn2preset").exists());
    EXPECT_EQ (presetBox.getText(), "My Gate");
}

TEST_F (PresetBarTest, SavingOverAPresetAsksInTheWindowFirst)
{
    writeUserPreset (userPreset ("Mine.tvrn2preset"), 500.0f);
    setPlainValue (*processor, "cut", 321.0f);

    auto* question = saveAs ("Mine");
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->title, "Replace Preset");
    EXPECT_EQ (question->message, "A preset named 'Mine' already exists. Do you want to replace it?");
    EXPECT_FALSE (question->textField.isVisible());
    EXPECT_TRUE (userPreset ("Mine.tvrn2preset").loadFileAsString().contains ("500.0"));

    question->confirmButton.triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (openWindow(), nullptr);
    EXPECT_FALSE (userPreset ("Mine.tvrn2preset").loadFileAsString().contains ("500.0"));
    HalvexAudioProcessor other;
    other.presetManager->loadPreset ("Mine", true);
    EXPECT_FLOAT_EQ (plainValue (other, "cut"), 321.0f);
    EXPECT_EQ (child<juce::ComboBox> ("Presets").getText(), "Mine");
}

TEST_F (PresetBarTest, ANameThatCannotBeAFileIsRefusedInTheWindowAndAskedForAgain)
{
    // Every file under the home folder but the settings, which the window keeps there.
    const auto countFiles = [this]
    {
        int count = 0;
        for (const auto& file : folders.home().findChildFiles (juce::File::findFiles, true))
            count += file.isAChildOf (folders.config()) ? 0 : 1;
        return count;
    };
    const auto before = countFiles();

    auto* refusal = saveAs ("../../Escaped");
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (refusal->title, "Save Preset");
    EXPECT_TRUE (refusal->message.startsWith ("'../../Escaped' cannot be a preset name")) << refusal->message;
    EXPECT_FALSE (refusal->textField.isVisible());
    EXPECT_EQ (countFiles(), before);

    refusal->confirmButton.triggerClick();
    runMessageLoop (30);
    auto* again = openWindow();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->title, "Save Preset");
    EXPECT_TRUE (again->textField.isVisible());
    EXPECT_EQ (again->textField.getText(), "../../Escaped");
    again->cancelButton.triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (countFiles(), before);
    EXPECT_EQ (processor->presetManager->getPresetName(), "Init");
}

TEST_F (PresetBarTest, DeleteIsDimmedAndDeadWhileThePresetHasNoFile)
{
    auto& bin = child<juce::Button> ("Bin");
    writeUserPreset (userPreset ("Mine.tvrn2preset"), 500.0f);

    ASSERT_EQ (processor->presetManager->getPresetName(), "Init");
    EXPECT_FALSE (bin.isEnabled());
    const auto dimmed = paintedAlpha (bin);

    // Clicked all the same, it asks nothing.
    const auto centre = bin.getLocalBounds().getCentre().toFloat();
    juce::Component& clicked = bin;
    clicked.mouseDown (testing_support::mouseAt (bin, centre, centre));
    clicked.mouseUp (testing_support::mouseAt (bin, centre, centre));
    runMessageLoop (30);
    EXPECT_EQ (openWindow(), nullptr);

    processor->presetManager->loadPreset ("Mine", true);
    runMessageLoop (150);
    EXPECT_TRUE (bin.isEnabled());
    const auto lit = paintedAlpha (bin);
    EXPECT_GT (dimmed, 0.0) << "the icon still shows";
    EXPECT_LT (dimmed, 0.5 * lit);

    processor->presetManager->loadPreset ("Laser Shots", false);
    runMessageLoop (150);
    EXPECT_FALSE (bin.isEnabled());
    EXPECT_DOUBLE_EQ (paintedAlpha (bin), dimmed);
}
