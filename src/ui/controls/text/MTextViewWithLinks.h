#pragma once

#include <optional>
#include <vector>

#include "JuceHeader.h"

/**
    A text view whose links show a pointing-hand cursor. Return and Enter are left to the
    window (so a dialog's default button acts) and so is Escape (so the dialog closes); every
    other key is the view's own.

    Links are runs of text tied to a URL, added with AppendLink. A click on a link goes to the
    delegate; without one, web and mail links open in the default browser.
*/
class MTextViewWithLinks : public juce::TextEditor
{
public:
    /** Chooses link cursors and handles clicks on links. */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        /** A cursor for the link, or nothing for the shared pointing hand. */
        virtual std::optional<juce::MouseCursor> CursorForLink(const juce::URL&, int, MTextViewWithLinks&) { return {}; }
        /** True when the click was handled. */
        virtual bool LinkClicked(const juce::URL&, int, MTextViewWithLinks&) { return false; }
    };

    /** One run of link text: its text, drawn blue and underlined, and where it leads. */
    struct LinkText
    {
        juce::String text;
        juce::URL url;
        juce::Font font;
        juce::Colour colour;
    };

    explicit MTextViewWithLinks(const juce::String& name = {});
    ~MTextViewWithLinks() override;

    /** The cursor all views share over links: the "fingerCursor" image of the resources with its
        hot spot at (0, 0), or the system's pointing hand when the image is missing. Built on
        first use and released when the last view goes. */
    static juce::MouseCursor FingerCursor();

    /** A link run of `text` leading to `url`, in the blue, underlined link style. */
    static LinkText LinkString(const juce::String& text, const juce::URL& url, const juce::Font& font = juce::Font(13.0f));

    /** Appends plain text at the end. */
    void AppendText(const juce::String& text);

    /** Appends a link run at the end. */
    void AppendLink(const LinkText& link);

    /** The delegate, not owned; null for none. */
    void SetDelegate(Delegate* delegate) { m_Delegate = delegate; }

    /** The link at a text index, if any. */
    const juce::URL* LinkAt(int index) const;

    /** The cursor for the link at a text index: the delegate's or the shared one. */
    juce::MouseCursor CursorForLink(const juce::URL& url, int index);

    juce::MouseCursor getMouseCursor() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    struct LinkRange
    {
        juce::Range<int> range;
        juce::URL url;
    };

    int LinkIndexAtMouse() const;

    std::vector<LinkRange> m_Links;
    Delegate* m_Delegate = nullptr;
};
