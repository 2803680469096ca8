#include "graph/EnvelopeDocument.h"

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "state/AtomicFile.h"
#include "state/ExternalText.h"
#include "state/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
constexpr int maximumPoints = ParameterIds::numPoints;
constexpr int highestCurveType = 2;

// Far beyond what 100 points take (about 25 kB); anything bigger is not one of these documents.
constexpr juce::int64 largestDocumentBytes = 1 << 20;

const char* const pointTag = "Point";
const char* const indexName = "index";

// A point's fields: the attribute names of today's documents, one element per point, and the suffixes of
// the first form, which numbered every attribute of the root element ("0nodeX"). Those names begin with a
// digit, which XML does not allow, so they are read but no longer written.
struct Field
{
    const char* name;
    const char* numberedSuffix;
};

const Field enabledField{"enabled", "enabled"};
const Field curveTypeField{"curveType", "cType"};

// The coordinates in document order, with the field each one fills and the parameter that holds it.
struct Coordinate
{
    Field field;
    float PointValues::*value;
    const char* parameter;
};

const Coordinate coordinates[] = {
    {{"x", "nodeX"}, &PointValues::x, ParameterIds::pointNodeX},
    {{"y", "nodeY"}, &PointValues::y, ParameterIds::pointNodeY},
    {{"curve1X", "curve1X"}, &PointValues::curve1X, ParameterIds::pointCurve1X},
    {{"curve1Y", "curve1Y"}, &PointValues::curve1Y, ParameterIds::pointCurve1Y},
    {{"curve2X", "curve2X"}, &PointValues::curve2X, ParameterIds::pointCurve2X},
    {{"curve2Y", "curve2Y"}, &PointValues::curve2Y, ParameterIds::pointCurve2Y},
};

// Where one point's attributes are: on its own element, or numbered on the root element (the first form).
// A point the document does not describe has no element and takes the defaults.
struct PointSource
{
    const juce::XmlElement* element;
    int numberedIndex; // negative for an element of its own
};

juce::String attributeName (const PointSource& source, const Field& field)
{
    return source.numberedIndex < 0 ? juce::String (field.name)
                                    : juce::String (source.numberedIndex) + field.numberedSuffix;
}

// The whole text must be one finite number: juce's own conversion reads junk as 0, which would quietly
// move points to the bottom left instead of leaving the graph alone.
std::optional<double> strictNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();
    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value);

    if (utf8.empty() || error != std::errc() || stop != end || !std::isfinite (value))
        return std::nullopt;
    return value;
}

// Absent attributes keep the record's defaults; present ones must be usable.
std::optional<PointValues> readPoint (const PointSource& source)
{
    PointValues point;
    point.enabled = true;
    if (source.element == nullptr)
        return point;

    const auto& element = *source.element;
    for (const auto& coordinate : coordinates)
    {
        const auto name = attributeName (source, coordinate.field);
        if (!element.hasAttribute (name))
            continue;

        const auto value = strictNumber (element.getStringAttribute (name));
        if (!value.has_value() || *value < 0.0 || *value > 1.0)
            return std::nullopt;
        point.*coordinate.value = (float)*value;
    }

    const auto typeName = attributeName (source, curveTypeField);
    if (element.hasAttribute (typeName))
    {
        const auto value = strictNumber (element.getStringAttribute (typeName));
        // Types are whole numbers; a fraction counts as the type below it.
        if (!value.has_value() || *value <= -1.0 || *value >= highestCurveType + 1.0)
            return std::nullopt;
        point.curveType = (int)*value;
    }
    return point;
}

bool isEnabled (const PointSource& source)
{
    return source.element != nullptr &&
           source.element->getBoolAttribute (attributeName (source, enabledField));
}

// The points of today's form by index. An element without an index takes its place among the points; an
// index that is not a whole number from 0 to 99, or one given twice, makes the document untrustworthy.
std::optional<std::vector<PointSource>> pointElements (const juce::XmlElement& root)
{
    std::vector<PointSource> sources ((size_t)maximumPoints, PointSource{nullptr, -1});
    int position = 0;
    for (const auto* element : root.getChildWithTagNameIterator (pointTag))
    {
        auto index = position++;
        if (element->hasAttribute (indexName))
        {
            const auto value = strictNumber (element->getStringAttribute (indexName));
            if (!value.has_value() || *value != std::floor (*value) || *value < 0.0 ||
                *value >= maximumPoints)
                return std::nullopt;
            index = (int)*value;
        }
        else if (index >= maximumPoints)
        {
            return std::nullopt;
        }

        auto& source = sources[(size_t)index];
        if (source.element != nullptr)
            return std::nullopt;
        source.element = element;
    }
    return sources;
}

std::vector<PointSource> numberedPoints (const juce::XmlElement& root)
{
    std::vector<PointSource> sources;
    for (int i = 0; i < maximumPoints; ++i)
        sources.push_back ({&root, i});
    return sources;
}

// The shortest text that reads back as the same float, independent of the C locale.
juce::String exactText (float value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t)(result.ptr - text));
}

void appendPoint (juce::String& document, int index, const PointValues& point)
{
    document << "\n  <" << pointTag << " " << indexName << "=\"" << index << "\" " << enabledField.name
             << "=\"" << (point.enabled ? "1" : "0") << "\"";
    for (const auto& coordinate : coordinates)
        document << " " << coordinate.field.name << "=\"" << exactText (point.*coordinate.value) << "\"";
    document << " " << curveTypeField.name << "=\"" << point.curveType << "\"/>";
}

juce::RangedAudioParameter& pointParameter (HalvexAudioProcessor& processor, int index, const char* field)
{
    auto* parameter = processor.parameters.getParameter (ParameterIds::point (index, field));
    jassert (parameter != nullptr);
    return *parameter;
}

void writeAsCompleteGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

namespace EnvelopeDocument
{
std::optional<std::vector<PointValues>> parse (const juce::String& text)
{
    // juce's parser takes an opening tag cut off at the end of the text as a whole element, so a file
    // truncated in the middle of its attributes would pass; a complete document ends with a tag.
    const auto root = XmlText::parse (text);
    if (root == nullptr || !text.trimEnd().endsWithChar ('>'))
        return std::nullopt;

    // Today's form has an element per point; a document without any is of the first form.
    const auto sources = root->getChildByName (pointTag) != nullptr ? pointElements (*root)
                                                                    : std::optional (numberedPoints (*root));
    if (!sources.has_value())
        return std::nullopt;

    // The enabled points come first: as many points are read, from point 0, as there are enabled ones.
    const auto count = std::count_if (sources->begin(), sources->end(), isEnabled);
    if (count == 0)
        return std::nullopt;

    std::vector<PointValues> points;
    for (size_t i = 0; i < (size_t)count; ++i)
    {
        const auto point = readPoint ((*sources)[i]);
        if (!point.has_value())
            return std::nullopt;
        points.push_back (*point);
    }
    return points;
}

std::optional<std::vector<PointValues>> read (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile() || file.getSize() > largestDocumentBytes)
        return std::nullopt;

    // An unreadable file comes back as empty text, which parses as nothing.
    return parse (ExternalText::readFile (file));
}

std::optional<std::vector<PointValues>> readPath (const juce::String& absolutePath)
{
    // A relative path would be resolved against whatever folder the host happens to run in.
    if (!juce::File::isAbsolutePath (absolutePath))
        return std::nullopt;
    return read (juce::File (absolutePath));
}

juce::String write (const std::vector<PointValues>& points)
{
    // Written by hand rather than through juce::XmlElement so that every number keeps all its digits.
    juce::String document ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Envelope>");
    int index = 0;
    for (const auto enabledPass : {true, false})
        for (const auto& point : points)
            if (point.enabled == enabledPass && index < maximumPoints)
                appendPoint (document, index++, point);

    document << "\n</Envelope>\n";
    return document;
}

bool writeToFile (const std::vector<PointValues>& points, const juce::File& file)
{
    // Not File::replaceWithText: it moves its temporary file into place even when writing it failed.
    const auto text = write (points).toStdString();
    return AtomicFile::replaceWith (file, text.data(), text.size());
}

std::vector<PointValues> readPoints (HalvexAudioProcessor& processor)
{
    std::vector<PointValues> points;
    for (int i = 0; i < maximumPoints; ++i)
    {
        if (pointParameter (processor, i, ParameterIds::pointEnabled).getValue() == 0.0f)
            break;

        PointValues point;
        point.enabled = true;
        for (const auto& coordinate : coordinates)
            point.*coordinate.value = pointParameter (processor, i, coordinate.parameter).getValue();

        const auto type =
            pointParameter (processor, i, ParameterIds::pointType).getValue() * highestCurveType;
        point.curveType = juce::jlimit (0, highestCurveType, (int)type);
        points.push_back (point);
    }
    return points;
}

void replacePoints (HalvexAudioProcessor& processor, const std::vector<PointValues>& points)
{
    const ScopedGraphRewrite rewrite (processor);

    for (int i = 0; i < maximumPoints; ++i)
    {
        auto& enabled = pointParameter (processor, i, ParameterIds::pointEnabled);
        auto& type = pointParameter (processor, i, ParameterIds::pointType);

        if (i >= (int)points.size())
        {
            writeAsCompleteGesture (enabled, 0.0f);
            writeAsCompleteGesture (type, 0.0f);
            continue;
        }

        const auto& point = points[(size_t)i];
        for (const auto& coordinate : coordinates)
            writeAsCompleteGesture (pointParameter (processor, i, coordinate.parameter),
                                    point.*coordinate.value);
        writeAsCompleteGesture (enabled, point.enabled ? 1.0f : 0.0f);
        // The type last, once both control points are where the segment needs them.
        writeAsCompleteGesture (type, (float)juce::jlimit (0, highestCurveType, point.curveType) /
                                          (float)highestCurveType);
    }

    processor.sortParamPointers (false);
}
} // namespace EnvelopeDocument
