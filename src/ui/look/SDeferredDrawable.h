#pragma once
// A picture file's drawable that reads the file only when its content is first needed.

#include <vector>

#include "JuceHeader.h"

/**
    Stands for the drawable of a picture file until something needs its content: the first
    question about its bounds or outline, a colour replaced, or a paint reads the file (through
    the image table's kept pictures, so each file is parsed once a run) and takes a copy of its
    parts, after which it is the same composite a copy of the parsed picture would have been.

    A drawable button copies every face it is given but lays out and paints only the one it
    shows, so the faces it never shows are never read. A copy of an unread one is another unread
    one of the same file; a copy of a read one is a plain composite with its content.

    The parser's root composite carries no transform or clip path of its own; the transform this
    drawable was given before it was read is kept. Draw it as a component or through drawWithin:
    draw() and drawAt() paint an unread one before its parts are placed.
*/
class SDeferredDrawable : public juce::DrawableComposite
{
public:
    /** The drawable of a picture file, read later. */
    explicit SDeferredDrawable(juce::File file);
    SDeferredDrawable(const SDeferredDrawable& other);
    ~SDeferredDrawable() override = default;

    /** The picture file it stands for. */
    const juce::File& GetFile() const { return m_File; }
    /**
        What it shows when its own file cannot be parsed: the first of the files that can,
        drawn at the opacity (1 for as it is). A button shows another state's face for a state
        without one of its own (SImage::SetButtonImages gives each face those states' files).
        Only before the file is read.
    */
    void SetStandIns(std::vector<juce::File> files, float opacity);
    /** Whether the file was read into it (a missing or unreadable file counts as read: it stays empty). */
    bool IsRead() const { return m_bRead; }
    /**
        Whether it shows a picture: its file's or a stand-in's. Reads the file when not read yet;
        false for a file that is missing or cannot be parsed and has no stand-in that can.
    */
    bool HasPicture() const;

    /** @internal */
    std::unique_ptr<juce::Drawable> createCopy() const override;
    /** @internal */
    juce::Rectangle<float> getDrawableBounds() const override;
    /** @internal */
    juce::Path getOutlineAsPath() const override;
    /** @internal */
    bool replaceColour(juce::Colour originalColour, juce::Colour replacementColour) override;
    /** @internal */
    void paint(juce::Graphics& g) override;

private:
    /** Reads the file into this composite, once. Logically const: the picture is the same before and after. */
    void Read() const;

    juce::File m_File;
    std::vector<juce::File> m_StandIns;
    float m_fStandInOpacity = 1.0f;
    mutable bool m_bRead = false;
    mutable bool m_bHasPicture = false;

    SDeferredDrawable& operator=(const SDeferredDrawable&) = delete;
    JUCE_LEAK_DETECTOR(SDeferredDrawable)
};
