#include "ui/dialogs/SDialogWindow.h"

#include "ui/look/SColorMgr.h"

SDialogWindow::SDialogWindow(const juce::String& title, juce::Component& content, juce::Component* centreAround)
    : juce::DialogWindow(title, kBackgroundColor, false, false)
{
    // The desktop's title bar first: then the window has no frame of its own, and fitting it
    // to the content makes it exactly the content's size.
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    setContentNonOwned(&content, true);
    addToDesktop();
    centreAroundComponent(centreAround, getWidth(), getHeight());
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
