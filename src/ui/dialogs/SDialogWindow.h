#pragma once
// The window every modal box and dialog of the program runs in.

#include <functional>

#include "JuceHeader.h"

/**
    A dialog window with the desktop's own title bar whose inside is exactly its content: the
    window takes the content's size (and follows it when the content changes size), so a
    content laid out at 500 x 241 shows at 500 x 241, with no band added below it.

    The toolkit's launch options size a window for the toolkit's own frame and title bar and
    only then switch to the desktop's title bar, which leaves the content that frame's size
    larger than its layout; this window chooses the desktop's title bar before it takes its
    content. It has the dialog background colour, a close button, no resizing, and the escape
    key does not close it. The content is not owned and is taken out again before the window
    goes. The title bar's close button runs the close handler; without one it ends the modal
    run with 0, as a closed window does. It names the window it belongs to as its owner and
    keeps the modal windows in front of the windows they belong to (SWindowStacking).
*/
class SDialogWindow : public juce::DialogWindow
{
public:
    /** A window of the content, on the desktop, centred around centreAround (the screen's centre when null). */
    SDialogWindow(const juce::String& title, juce::Component& content, juce::Component* centreAround);
    ~SDialogWindow() override;

    /** What the title bar's close button does; empty: end the modal run with 0. */
    void SetCloseHandler(std::function<void()> handler) { m_CloseHandler = std::move(handler); }

    void closeButtonPressed() override;
    /** Sets the modal windows in their order on the screen (SWindowStacking), once the toolkit has brought them forward. */
    void broughtToFront() override;

private:
    std::function<void()> m_CloseHandler;
};
