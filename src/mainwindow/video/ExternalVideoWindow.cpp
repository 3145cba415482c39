/*
 * Hosts a borrowed panel in a desktop window of its own and keeps that window stacked above the
 * main one. The constructor puts the panel into an owned content component and starts the timer
 * that drives Tick; moves, visibility, on-top changes and the close button go out through optional
 * callbacks. The destructor takes the panel out before the content is deleted.
 */
#include "mainwindow/video/ExternalVideoWindow.h"

#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

ExternalVideoComponent::ExternalVideoComponent()
{
    setOpaque(false);
    setSize(600, 400);
}

void ExternalVideoComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(40, 40, 40));
}

void ExternalVideoComponent::resized()
{
    // The constructor's setSize gets here before the panel has been added.
    if (getNumChildComponents() == 0)
        return;
    juce::Component* first = getChildComponent(0);
    first->setBounds(getLocalBounds());
    first->toFront(false);
    first->setAlwaysOnTop(true);
}

ExternalVideoWindow::ExternalVideoWindow(juce::Component& mainWindow, juce::Component& panel)
    : juce::DocumentWindow("Video", kControlBarColor, juce::DocumentWindow::allButtons, true),
      juce::ComponentMovementWatcher(this),
      m_MainWindow(mainWindow),
      m_Panel(panel)
{
    setOpaque(true);
    setLookAndFeel(&m_LookAndFeel);
    setUsingNativeTitleBar(true);
    auto content = std::make_unique<ExternalVideoComponent>();
    content->addAndMakeVisible(m_Panel);
    // Adding a child does not run resized() by itself, so this call gives the panel its 600 by
    // 400.
    content->resized();
    setContentOwned(content.release(), true);
    setResizable(true, false);
    setResizeLimits(300, 200, 1000000, 1000000);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    if (juce::ComponentPeer* peer = getPeer())
        peer->setIcon(SModalBox::ProgramIcon());
    startTimer(kTickMs);
}

ExternalVideoWindow::~ExternalVideoWindow()
{
    stopTimer();
    if (juce::Component* content = getContentComponent())
        content->removeChildComponent(&m_Panel);
    clearContentComponent();
    // m_LookAndFeel is a member and is destroyed before the base window, which must not keep
    // pointing to it.
    setLookAndFeel(nullptr);
}

void ExternalVideoWindow::resized()
{
    juce::DocumentWindow::resized();
    juce::Component* content = getContentComponent();
    if (content == nullptr || content->getNumChildComponents() == 0)
        return;
    content->toFront(false);
    content->getChildComponent(0)->toFront(false);
}

void ExternalVideoWindow::closeButtonPressed()
{
    if (m_Close)
        m_Close();
}

void ExternalVideoWindow::componentMovedOrResized(bool wasMoved, bool wasResized)
{
    if (m_Moved)
        m_Moved(wasMoved, wasResized);
}

void ExternalVideoWindow::componentVisibilityChanged()
{
    juce::ComponentPeer* peer = getPeer();
    // A window without a peer counts as shown; only a minimised one reports false.
    if (m_Shown)
        m_Shown(peer == nullptr || !peer->isMinimised());
}

void ExternalVideoWindow::Tick()
{
    if (m_MainWindow.isCurrentlyBlockedByAnotherModalComponent())
    {
        // Acts on a change only: the first tick under a dialog drops the flag and tells the
        // listener, later ones find it already off. The first tick after the dialog closes
        // restores it.
        if (isAlwaysOnTop() && !(m_MenuShowing && m_MenuShowing()))
        {
            setAlwaysOnTop(false);
            if (m_OnTop)
                m_OnTop(false);
        }
    }
    else if (!isAlwaysOnTop())
    {
        toFront(false);
        setAlwaysOnTop(true);
        if (m_OnTop)
            m_OnTop(true);
    }
    if (juce::ComponentPeer* peer = m_MainWindow.getPeer(); peer != nullptr && !peer->isMinimised())
        m_MainWindow.toBehind(this);
}
