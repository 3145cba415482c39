/*
 * Turns the project's current selection into one visible page plus the strip below it. The message
 * handlers decide which controller counts and hand it to Refresh, which reads the selection anew
 * from the model each time, fills the strip and the matching page, and then calls ShowTab.
 * m_pController is a plain pointer that is not owned; it is set when the current document switches
 * and dropped when that document closes. ShowTab relies on the tab values being consecutive and on
 * GetPage knowing each of them.
 */
#include "mainwindow/inspector/SInspectorTimelineComponent.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "project/document/SProjectData.h"
#include "sequence/elements/SElementBase.h"

namespace
{
SQVRProjectController* TimelineInspectorActiveProject()
{
    SApplicationController* application = SApplicationController::Get();
    SShellProjectCalls* active = application != nullptr ? application->GetActiveProject() : nullptr;
    // The object behind GetMessageId is cast to the controller type, so an active project of
    // another kind gives null, just as no application or no active project does.
    return active != nullptr ? dynamic_cast<SQVRProjectController*>(active->GetMessageId()) : nullptr;
}
} // namespace

SInspectorTimelineComponent::SInspectorTimelineComponent() : m_Generic(*this)
{
    addAndMakeVisible(m_Strip);
    for (juce::Component* page : std::initializer_list<juce::Component*>{&m_Generic, &m_FileBlock, &m_SmartBlock,
                                                                         &m_MixElement, &m_HitFile})
        addChildComponent(*page);
    setSize(400, 300);
    // m_eTab is still kTabNone here, so this call gets past the early return in ShowTab and really
    // makes the generic page visible.
    ShowTab(kTabGeneric);
}

SInspectorTimelineComponent::~SInspectorTimelineComponent() = default;

juce::Component* SInspectorTimelineComponent::GetPage(int tab)
{
    switch (tab)
    {
    case kTabGeneric: return &m_Generic;
    case kTabSmartBlock: return &m_SmartBlock;
    case kTabFileBlock: return &m_FileBlock;
    case kTabMixElement: return &m_MixElement;
    case kTabHitFile: return &m_HitFile;
    default: return nullptr;
    }
}

bool SInspectorTimelineComponent::ShowTab(int tab)
{
    if (tab == m_eTab)
        return true;
    // The result of GetPage is used unchecked for 1 to 5, so a tab added inside this range needs
    // its own case there, and one added after kTabHitFile needs a new upper bound here.
    for (int t = kTabGeneric; t <= kTabHitFile; ++t)
        GetPage(t)->setVisible(false);
    juce::Component* page = GetPage(tab);
    if (page == nullptr)
        return false;
    page->setVisible(true);
    m_eTab = static_cast<ePropertyTabs>(tab);
    return true;
}

void SInspectorTimelineComponent::ResetPages()
{
    m_Strip.ResetData();
    m_Generic.ResetData();
    m_SmartBlock.ResetData();
    m_FileBlock.ResetData();
    m_HitFile.ResetData();
    m_MixElement.ResetData();
}

void SInspectorTimelineComponent::Refresh(SQVRProjectController* controller)
{
    // Done ahead of every branch, because those for several selected items do not populate the
    // strip in this method.
    m_Strip.ShowFaders(false);
    SProjectData* project = controller != nullptr ? controller->GetProjectData() : nullptr;
    if (project == nullptr)
    {
        ResetPages();
        m_Strip.SetTimes(STime(0.0), STime(0.0), false);
        ShowTab(kTabGeneric);
        return;
    }
    const SElementList elements = project->GetSelectedElements();
    const SElementList markers = project->GetSelectedMarkers();
    const std::vector<std::shared_ptr<const SParamBase>> mixes = project->GetSelectedMixes();
    if (elements.empty() && markers.empty() && mixes.empty())
    {
        ResetPages();
        // With nothing selected the strip spans the whole sequence: if the last element ends at 95
        // seconds, it is given 0 and 95.
        m_Strip.SetTimes(STime(0.0), project->GetLatestElementEnd(), false);
        ShowTab(kTabGeneric);
        return;
    }
    // A single element decides the page alone: one element selected together with three markers
    // ends in this branch, and the markers play no part.
    if (elements.size() == 1)
    {
        const SElementPtr& element = elements.front();
        switch (element->GetType())
        {
        case SElementBase::eElementSmart:
            m_Strip.Populate(element, controller, true);
            m_SmartBlock.Populate(element, controller);
            ShowTab(kTabSmartBlock);
            break;
        case SElementBase::eElementFile:
            m_Strip.Populate(element, controller, true);
            m_FileBlock.Populate(element, controller);
            ShowTab(kTabFileBlock);
            break;
        case SElementBase::eElementBlock:
            m_Strip.Populate(element, controller, true);
            // Hit files share the type eElementBlock with other blocks, so only this test tells
            // which page they need.
            if (element->IsHitFile())
            {
                m_HitFile.Populate(element, controller);
                ShowTab(kTabHitFile);
            }
            else
            {
                m_Generic.Populate(element, controller);
                ShowTab(kTabGeneric);
            }
            break;
        default:
            break;
        }
        return;
    }
    if (elements.size() > 1)
    {
        m_Generic.Populate(elements, controller);
        ShowTab(kTabGeneric);
        return;
    }
    if (markers.size() == 1)
    {
        m_Strip.Populate(markers.front(), controller, true);
        m_Generic.Populate(markers.front(), controller);
        ShowTab(kTabGeneric);
        return;
    }
    if (markers.size() > 1)
    {
        m_Generic.Populate(markers, controller);
        ShowTab(kTabGeneric);
        return;
    }
    if (mixes.size() == 1)
    {
        m_Strip.Populate(mixes.front(), controller, false);
        m_MixElement.Populate(mixes.front(), controller);
        ShowTab(kTabMixElement);
        return;
    }
    // Only two or more mix points get here: the case of nothing selected and each case with
    // elements, markers or a single mix point have returned above.
    m_Generic.Populate(mixes, controller);
    ShowTab(kTabGeneric);
}

bool SInspectorTimelineComponent::OnDocumentChanged(SProjectController* controller, const SBitFlags&)
{
    // The null test matters after a close, when m_pController is null as well and a message
    // without a controller would otherwise count as a match.
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pController))
        Refresh(m_pController);
    return true;
}

bool SInspectorTimelineComponent::OnDocumentSwitchCurrent(SProjectController* controller)
{
    auto* product = dynamic_cast<SQVRProjectController*>(controller);
    // If the message carries no controller of the expected type, the shell is asked for its active
    // project; that may be null too, and Refresh then empties the inspector.
    m_pController = product != nullptr ? product : TimelineInspectorActiveProject();
    Refresh(m_pController);
    return true;
}

bool SInspectorTimelineComponent::OnDocumentClosed(SProjectController* controller)
{
    // A closing document's controller is about to go: no later message may be compared with it.
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pController))
        m_pController = nullptr;
    // The inspector goes empty on each close, until a later message brings a controller to show.
    Refresh(nullptr);
    return true;
}

bool SInspectorTimelineComponent::OnFramerateChanged()
{
    // Asks the shell for the active project and leaves m_pController alone; without an active
    // project the pages stay as they are.
    if (SQVRProjectController* active = TimelineInspectorActiveProject())
        Refresh(active);
    return true;
}

void SInspectorTimelineComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Strip.setBounds(0, h - 90, w, 90);
    for (juce::Component* page : std::initializer_list<juce::Component*>{&m_Generic, &m_FileBlock, &m_SmartBlock,
                                                                         &m_HitFile})
        page->setBounds(0, 0, w, h - 90);
    // This page is 46 pixels taller than the others and reaches over the top of the strip. At a
    // height of 300 the strip starts at 210, the other pages end there and this one ends at 256;
    // it was added after the strip, so it lies in front.
    m_MixElement.setBounds(0, 0, w, h - 44);
}
