/*
 * Wraps the XML parser and writer for the engine's session elements, which keep each value as the
 * text of a named child element. The typed readers all go through getChildValue and turn a missing
 * child into a default, so a caller that must tell missing from default asks hasChild first. The
 * point readers use them to fill a track's gain and pan curves.
 */
#include "engine/session/CEngineXml.h"

#include "engine/session/CPanCurve.h"
#include "engine/session/CVolumePoint.h"

std::unique_ptr<juce::XmlElement> CEngineXml::parse(const juce::String& text)
{
    // Text that contains a document type declaration is refused before the parser sees it, so no
    // entity definitions are ever processed. The search covers the whole text, comments included.
    if (text.containsIgnoreCase("<!DOCTYPE"))
        return nullptr;
    return juce::XmlDocument::parse(text);
}

juce::String CEngineXml::toText(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

bool CEngineXml::hasChild(const juce::String& name, const juce::XmlElement& element)
{
    return element.getChildByName(name) != nullptr;
}

juce::String CEngineXml::getChildValue(const juce::String& name, const juce::XmlElement& element)
{
    const juce::XmlElement* child = element.getChildByName(name);
    return child != nullptr ? child->getAllSubText() : juce::String();
}

int CEngineXml::getChildValueInt(const juce::String& name, const juce::XmlElement& element)
{
    // A missing child gives -1, but a child without digits gives 0.
    return hasChild(name, element) ? getChildValue(name, element).trim().getIntValue() : -1;
}

juce::uint64 CEngineXml::getChildValueUnsignedLong(const juce::String& name, const juce::XmlElement& element)
{
    if (!hasChild(name, element))
        return 0;
    const juce::int64 value = getChildValue(name, element).trim().getLargeIntValue();
    // Only the low 32 bits are kept: 4294967297 comes back as 1, and -1 as 4294967295.
    return static_cast<juce::uint32>(static_cast<juce::uint64>(value));
}

float CEngineXml::getChildValueFloat(const juce::String& name, const juce::XmlElement& element)
{
    const juce::String text = getChildValue(name, element).trim();
    return text.isEmpty() ? 0.0f : text.getFloatValue();
}

bool CEngineXml::getChildValueBool(const juce::String& name, const juce::XmlElement& element)
{
    const juce::String text = getChildValue(name, element).trim();
    // A missing or unknown text counts as false; addChildFlag writes "1", which is read back as
    // true.
    return text.equalsIgnoreCase("yes") || text.equalsIgnoreCase("true") || text == "1";
}

void CEngineXml::addChildValue(juce::XmlElement& element, const juce::String& name, const juce::String& text)
{
    element.createNewChildElement(name)->addTextElement(text);
}

void CEngineXml::addChildValue(juce::XmlElement& element, const juce::String& name, juce::int64 value)
{
    addChildValue(element, name, juce::String(value));
}

void CEngineXml::addChildFlag(juce::XmlElement& element, const juce::String& name, bool on)
{
    addChildValue(element, name, juce::String(on ? "1" : "0"));
}

// Points are added to whatever the curve holds, so the caller empties it first. A point without a
// position is skipped and makes the result false, yet the points after it are still read.
bool CEngineXml::readVolumePoints(const juce::XmlElement& element, CGainCurve& curve)
{
    bool complete = true;
    for (const juce::XmlElement* point : element.getChildWithTagNameIterator("VolumePoint"))
    {
        if (!CEngineXml::hasChild("Position", *point))
        {
            complete = false;
            continue;
        }
        float gain = 1.0f;
        if (CEngineXml::hasChild("Volume", *point))
        {
            const float volume = CEngineXml::getChildValueFloat("Volume", *point);
            // A value out of range falls back to unity gain instead of being clamped: 2.5 becomes
            // 1, not 2. An empty Volume element reads as 0, which is in range and therefore
            // silence.
            if (volume >= 0.0f && volume <= 2.0f)
                gain = volume;
        }
        curve.addPoint(CEngineXml::getChildValueUnsignedLong("Position", *point), gain);
    }
    return complete;
}

bool CEngineXml::readPanPoints(const juce::XmlElement& element, CPanCurve& curve)
{
    bool complete = true;
    for (const juce::XmlElement* point : element.getChildWithTagNameIterator("PanPoint"))
    {
        if (!CEngineXml::hasChild("Position", *point))
        {
            complete = false;
            continue;
        }
        float pan = 0.0f;
        if (CEngineXml::hasChild("Pan", *point))
        {
            const float value = CEngineXml::getChildValueFloat("Pan", *point);
            // As with the volume, 1.5 becomes 0, the centre, not 1, and the result stays true.
            if (value >= -1.0f && value <= 1.0f)
                pan = value;
        }
        curve.addPoint(CEngineXml::getChildValueUnsignedLong("Position", *point), pan);
    }
    return complete;
}
