#pragma once
// The main window's menu bar.

#include "JuceHeader.h"

/**
    The toolkit's menu bar, except for a click the toolkit would drop: after a menu closes (by
    Escape, say) the bar takes a new click only once the closed menu's clean-up messages have been
    handled, and a heading clicked before that (a quick click, a loaded machine) opened nothing.
    Such a click is tried again after the messages waiting, a few rounds at most and only until
    a menu shows, so it opens its menu as soon as the bar can.
*/
class SMenuBar final : public juce::MenuBarComponent
{
public:
    explicit SMenuBar(juce::MenuBarModel* model);

    void mouseDown(const juce::MouseEvent& e) override;

private:
    /**
        The press at the bar's point again, after the messages now waiting; rounds more while it
        opens nothing.
    */
    void TryAgainLater(juce::MouseInputSource source, juce::Point<float> at, int rounds);

    /** Counts the presses the bar hears (its own and, while its menu is open, the desktop's):
        only the latest press is tried again, so an earlier one never opens a menu late. */
    unsigned m_uPresses = 0;
};
