/*
 * Keeps the preview view as large as its viewport on every resize, and on focus first tells the
 * search transport, then clears the active project; either step is skipped when its object is
 * null.
 */
#include "mainwindow/tabs/SStorePreviewComponent.h"

#include "app/shell/controller/SApplicationController.h"
#include "ui/focus/STransportInterface.h"

SStorePreviewComponent::SStorePreviewComponent(STransportInterface* searchTransport)
    : m_PreviewView(this), m_pSearchTransport(searchTransport)
{
    setName("Clip Preview");
    setWantsKeyboardFocus(true);
    setSize(800, 600);
    m_Viewport.setBounds(getLocalBounds());
    m_Viewport.setViewedComponent(&m_PreviewView, false);
    m_Viewport.setScrollBarsShown(false, false);
    addAndMakeVisible(m_Viewport);
    m_PreviewView.setSize(getWidth(), getHeight());
}

SStorePreviewComponent::~SStorePreviewComponent()
{
    // m_PreviewView is declared after m_Viewport and so is destroyed first; the viewport lets go
    // of it beforehand.
    m_Viewport.setViewedComponent(nullptr, false);
}

void SStorePreviewComponent::resized()
{
    m_Viewport.setBounds(getLocalBounds());
    m_PreviewView.setSize(getWidth(), getHeight());
}

void SStorePreviewComponent::GotFocused()
{
    if (m_pSearchTransport != nullptr)
        m_pSearchTransport->PlayerFocused();
    if (SApplicationController* application = SApplicationController::Get())
        application->SetActiveProject(nullptr);
}
