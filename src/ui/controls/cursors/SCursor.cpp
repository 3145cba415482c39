/*
 * Assigns standard cursors to host components and keeps no state of its own. The setters for
 * visible cursors go through one helper that holds the null check.
 */
#include "ui/controls/cursors/SCursor.h"

namespace
{
void Set(juce::Component* host, juce::MouseCursor::StandardCursorType type)
{
    if (host != nullptr)
        host->setMouseCursor(juce::MouseCursor(type));
}
} // namespace

void SCursor::SetArrowCursor(juce::Component* host)
{
    Set(host, juce::MouseCursor::NormalCursor);
}

void SCursor::SetOpenHandCursor(juce::Component* host)
{
    Set(host, juce::MouseCursor::PointingHandCursor);
}

void SCursor::SetResizeLeftRightCursor(juce::Component* host)
{
    Set(host, juce::MouseCursor::LeftRightResizeCursor);
}

void SCursor::SetResizeUpDownCursor(juce::Component* host)
{
    Set(host, juce::MouseCursor::UpDownResizeCursor);
}

void SCursor::SetNoCursor(juce::Component* host)
{
    // The null check is repeated here because this setter takes its cursor from GetNoCursor
    // instead of passing a type to Set.
    if (host != nullptr)
        host->setMouseCursor(GetNoCursor());
}

juce::MouseCursor SCursor::GetNoCursor()
{
    // Returned by value, so a caller can use it without a host component.
    return juce::MouseCursor(juce::MouseCursor::NoCursor);
}
