/*
 * Turns away XML text holding a processing instruction past its start before JUCE's parser sees
 * it.
 */
#include "state/XmlText.h"

namespace XmlText
{
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto firstAllowed = trimmed.startsWith ("<?") ? 2 : 0;
    if (trimmed.indexOf (firstAllowed, "<?") >= 0)
        return {};

    return juce::parseXML (text);
}
} // namespace XmlText
