#pragma once
// The main window's menu bar.

#include <optional>

#include "JuceHeader.h"

/**
    The toolkit's menu bar, except for a click the toolkit would drop: after a menu closes (by
    Escape, say) the bar takes a new click only once the closed menu's clean-up messages have been
    handled, and a heading clicked before that (a quick click, a loaded machine) opened nothing.
    The latest such click is given to the bar again as soon as the clean-up has ended, so it opens
    its menu then; a later press, or a menu shown meanwhile, drops it.
*/
class SMenuBar final : public juce::MenuBarComponent
{
public:
    explicit SMenuBar(juce::MenuBarModel* model);

    void mouseDown(const juce::MouseEvent& e) override;
    /** The toolkit's last step after a menu closed; then the dropped press, if any. */
    void handleCommandMessage(int commandId) override;

private:
    /** A press on the bar that opened nothing while a closed menu was being cleaned up. */
    struct DroppedPress
    {
        juce::MouseInputSource source;
        juce::Point<float> position;
    };
    std::optional<DroppedPress> m_DroppedPress;
};
