#include "editor/ParameterMenu.h"

namespace ParameterMenu
{
void show (juce::Slider& slider, juce::RangedAudioParameter& parameter, const juce::MouseEvent& click)
{
    if (auto* editor = slider.findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext())
            if (const auto menu = host->getContextMenuForParameter (&parameter))
            {
                // The host places its menu relative to the editor's top left corner, in logical pixels.
                menu->showNativeMenu (click.getEventRelativeTo (editor).getPosition());
                return;
            }

    makeOwnMenu (slider, parameter)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&slider).withMousePosition());
}

juce::PopupMenu makeOwnMenu (juce::Slider& slider, juce::RangedAudioParameter& parameter)
{
    juce::PopupMenu menu;
    menu.addItem ("Reset to default",
                  [&parameter]
                  {
                      // One complete host gesture, as for any other change made in one go.
                      parameter.beginChangeGesture();
                      parameter.setValueNotifyingHost (parameter.getDefaultValue());
                      parameter.endChangeGesture();
                  });

    if (slider.getTextBoxPosition() != juce::Slider::NoTextBox && slider.isTextBoxEditable())
        menu.addItem ("Type a value...",
                      [safeSlider = juce::Component::SafePointer<juce::Slider> (&slider)]
                      {
                          if (safeSlider != nullptr)
                              safeSlider->showTextBox();
                      });
    return menu;
}
} // namespace ParameterMenu
