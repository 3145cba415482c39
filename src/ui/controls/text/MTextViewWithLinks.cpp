/*
 * Keeps a list of text ranges with their URLs beside the editor's text and looks the mouse
 * position up in it, both to choose the cursor and to act on a click. AppendLink fills the list,
 * and LinkIndexAtMouse turns the pointer into a text index that lies on a link, or -1. The
 * delegate is asked first for cursors and clicks, with the shared cursor and the default browser
 * as fallbacks. The shared cursor and the count of views are guarded by one mutex.
 */
#include "ui/controls/text/MTextViewWithLinks.h"

#include <mutex>

#include "ui/look/SImage.h"

namespace
{
// The shared cursor lives while any view does; the count says when to release it.
std::mutex g_CursorMutex;
std::optional<juce::MouseCursor> g_FingerCursor;
int g_ViewCount = 0;

juce::MouseCursor BuildFingerCursor()
{
    const juce::File image = SImage::GetImageFile("fingerCursor.png", false);
    if (image.existsAsFile())
    {
        const juce::Image picture = juce::ImageFileFormat::loadFrom(image);
        // A file that exists but cannot be decoded also ends in the system's pointing hand.
        if (picture.isValid())
            return juce::MouseCursor(picture, 0, 0);
    }
    return juce::MouseCursor(juce::MouseCursor::PointingHandCursor);
}

bool OpensInBrowser(const juce::URL& url)
{
    const juce::String scheme = url.getScheme();
    return scheme == "https" || scheme == "http" || scheme == "mailto";
}
} // namespace

MTextViewWithLinks::MTextViewWithLinks(const juce::String& name)
    : juce::TextEditor(name)
{
    setMultiLine(true, true);
    setReadOnly(true);
    setCaretVisible(false);
    std::lock_guard lock(g_CursorMutex);
    ++g_ViewCount;
}

MTextViewWithLinks::~MTextViewWithLinks()
{
    std::lock_guard lock(g_CursorMutex);
    if (--g_ViewCount == 0)
        g_FingerCursor.reset();
}

juce::MouseCursor MTextViewWithLinks::FingerCursor()
{
    std::lock_guard lock(g_CursorMutex);
    if (!g_FingerCursor)
        g_FingerCursor = BuildFingerCursor();
    // The caller gets a copy, which stays usable after the last view has reset the shared one.
    return *g_FingerCursor;
}

MTextViewWithLinks::LinkText MTextViewWithLinks::LinkString(const juce::String& text, const juce::URL& url, const juce::Font& font)
{
    juce::Font underlined(font);
    underlined.setUnderline(true);
    return {text, url, underlined, juce::Colours::blue};
}

void MTextViewWithLinks::AppendText(const juce::String& text)
{
    moveCaretToEnd();
    insertTextAtCaret(text);
}

// The editor applies its current font and colour to newly inserted text only, so the link's style
// is set just for the insertion and then put back. Adding at the end keeps the ranges already
// recorded in step with the text.
void MTextViewWithLinks::AppendLink(const LinkText& link)
{
    moveCaretToEnd();
    const int start = getTotalNumChars();
    const juce::Font previousFont = getFont();
    const juce::Colour previousColour = findColour(juce::TextEditor::textColourId);
    setFont(link.font);
    setColour(juce::TextEditor::textColourId, link.colour);
    insertTextAtCaret(link.text);
    setFont(previousFont);
    setColour(juce::TextEditor::textColourId, previousColour);
    // The end is read back from the editor rather than taken from the text's length, since the
    // editor may alter what it inserts. The range is half-open: "here" added after 10 characters
    // gives 10 to 14, and index 14 is no longer the link.
    m_Links.push_back({{start, getTotalNumChars()}, link.url});
}

const juce::URL* MTextViewWithLinks::LinkAt(int index) const
{
    for (const auto& link : m_Links)
    {
        if (link.range.contains(index))
            return &link.url;
    }
    return nullptr;
}

juce::MouseCursor MTextViewWithLinks::CursorForLink(const juce::URL& url, int index)
{
    if (m_Delegate != nullptr)
    {
        if (auto cursor = m_Delegate->CursorForLink(url, index, *this))
            return *cursor;
    }
    return FingerCursor();
}

int MTextViewWithLinks::LinkIndexAtMouse() const
{
    const juce::Point<int> position = getMouseXYRelative();
    // Only a point over a character counts, not the empty space after a line's end.
    const int index = getTextIndexAt(position);
    // The index one past the last character is a valid caret place but has no character under it.
    if (index < 0 || index >= getTotalNumChars())
        return -1;
    const juce::Rectangle<int> glyph = getCaretRectangleForCharIndex(index);
    const juce::Rectangle<int> next = getCaretRectangleForCharIndex(index + 1);
    const bool sameLine = next.getY() == glyph.getY();
    // The last character of a line has no right neighbour to measure by, so the font height stands
    // in for its width: at x 40 with a height of 13 the right edge is 53, and the one-pixel slack
    // accepts up to 54.
    const int right = sameLine ? next.getX() : glyph.getX() + juce::roundToInt(getFont().getHeight());
    if (position.x < glyph.getX() - 1 || position.x > right + 1 || position.y < glyph.getY() - 1 || position.y > glyph.getBottom() + 1)
        return -1;
    return LinkAt(index) != nullptr ? index : -1;
}

juce::MouseCursor MTextViewWithLinks::getMouseCursor()
{
    const int index = LinkIndexAtMouse();
    if (index >= 0)
        return CursorForLink(*LinkAt(index), index);
    return juce::TextEditor::getMouseCursor();
}

bool MTextViewWithLinks::keyPressed(const juce::KeyPress& key)
{
    // Return, Enter and Escape are left unhandled so they travel up to the window.
    const juce::juce_wchar character = key.getTextCharacter();
    if (key == juce::KeyPress::returnKey || character == 13 || character == 3 || key == juce::KeyPress::escapeKey)
        return false;
    return juce::TextEditor::keyPressed(key);
}

void MTextViewWithLinks::mouseMove(const juce::MouseEvent& event)
{
    juce::TextEditor::mouseMove(event);
    // The cursor depends on the place inside the view, so it is worked out again on each move.
    updateMouseCursor();
}

void MTextViewWithLinks::mouseUp(const juce::MouseEvent& event)
{
    juce::TextEditor::mouseUp(event);
    // A drag that ends on a link is a selection, not a click.
    if (event.mouseWasDraggedSinceMouseDown())
        return;
    const int index = LinkIndexAtMouse();
    if (index < 0)
        return;
    // Copied because the delegate may append links, and growing the list would invalidate a
    // pointer into it.
    const juce::URL url = *LinkAt(index);
    if (m_Delegate != nullptr && m_Delegate->LinkClicked(url, index, *this))
        return;
    // A link of another scheme that the delegate does not handle does nothing.
    if (OpensInBrowser(url))
        url.launchInDefaultBrowser();
}
