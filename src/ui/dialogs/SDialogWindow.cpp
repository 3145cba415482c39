#include "ui/dialogs/SDialogWindow.h"

#include "ui/dialogs/SWindowStacking.h"
#include "ui/look/SColorMgr.h"

SDialogWindow::SDialogWindow(const juce::String& title, juce::Component& content, juce::Component* centreAround)
    : juce::DialogWindow(title, kBackgroundColor, false, false)
{
    // The desktop's title bar first: then the window has no frame of its own, and fitting it
    // to the content makes it exactly the content's size.
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    setContentNonOwned(&content, true);
    // The window it belongs to, named before it is first shown: a window manager keeps it in
    // front of that window and gives it the focus from there.
    juce::Component* owner = SWindowStacking::OwnerForNewWindow();
    addToDesktop();
    if (owner != nullptr && owner != this)
        SWindowStacking::SetOwner(*this, *owner);
    centreAroundComponent(centreAround, getWidth(), getHeight());
}

void SDialogWindow::broughtToFront()
{
    juce::DialogWindow::broughtToFront();
    // The toolkit has just brought the modal windows to the front, and on X11 it stacks every
    // one behind the first the wrong way round: set them in order once it is done.
    SWindowStacking::RestackSoon();
}

SDialogWindow::~SDialogWindow()
{
    // The content belongs to whoever opened the window.
    setContentNonOwned(nullptr, false);
}

void SDialogWindow::closeButtonPressed()
{
    if (m_CloseHandler)
        m_CloseHandler();
    else if (isCurrentlyModal())
        exitModalState(0);
    else
        setVisible(false);
}
