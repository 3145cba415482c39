#pragma once
// The engine's own XML form of sessions and render requests: values are element texts.

#include <memory>

#include "JuceHeader.h"

class CGainCurve;
class CPanCurve;

/**
    Reading and writing the element texts of the engine's XML form. Saved text has no XML
    declaration and no whitespace between elements; integers are decimal, flags 0 or 1.
*/
class CEngineXml
{
public:
    /**
        Parses text into its root element; null when the text is no XML. A document type
        declaration is refused: the form has none, and the toolkit's parser would expand the
        entities it declares.
    */
    static std::unique_ptr<juce::XmlElement> parse(const juce::String& text);
    /** The element as saved text. */
    static juce::String toText(const juce::XmlElement& element);

    /** The text of the first child of that name; empty when there is none. */
    static juce::String getChildValue(const juce::String& name, const juce::XmlElement& element);
    /** The child's text as an integer; -1 when there is no such child. */
    static int getChildValueInt(const juce::String& name, const juce::XmlElement& element);
    /**
        The child's text as a 64-bit integer, truncated to its low 32 bits; 0 when there is no
        such child. Sample positions and lengths above 4294967295 are therefore not kept.
    */
    static juce::uint64 getChildValueUnsignedLong(const juce::String& name, const juce::XmlElement& element);
    /** The child's text as a float; 0 when there is no such child or it is empty. */
    static float getChildValueFloat(const juce::String& name, const juce::XmlElement& element);
    /** True when the child's text is "yes", "true" or "1" in any letter case. */
    static bool getChildValueBool(const juce::String& name, const juce::XmlElement& element);
    static bool hasChild(const juce::String& name, const juce::XmlElement& element);

    /**
        Appends the "VolumePoint" children of the element to the curve: position from
        "Position", gain from "Volume" when it lies within 0.0 .. 2.0 (else 1.0). A point
        without a position is left out and makes the result false.
    */
    static bool readVolumePoints(const juce::XmlElement& element, CGainCurve& curve);
    /**
        Appends the "PanPoint" children of the element to the curve: position from "Position",
        pan from "Pan" when it lies within -1.0 .. +1.0 (else the centre, 0.0). A point without
        a position is left out and makes the result false.
    */
    static bool readPanPoints(const juce::XmlElement& element, CPanCurve& curve);

    /** Appends a child holding the text. */
    static void addChildValue(juce::XmlElement& element, const juce::String& name, const juce::String& text);
    /** Appends a child holding the value as a signed 64-bit decimal. */
    static void addChildValue(juce::XmlElement& element, const juce::String& name, juce::int64 value);
    /** Appends a child holding 1 or 0. */
    static void addChildFlag(juce::XmlElement& element, const juce::String& name, bool on);
};
