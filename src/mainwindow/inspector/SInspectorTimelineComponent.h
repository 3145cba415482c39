#pragma once

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "mainwindow/mixes/SSelectionInfoMixElementDlg.h"
#include "mainwindow/inspector/SSelectionInfoFileBlockDlg.h"
#include "mainwindow/inspector/SSelectionInfoGenericDlg.h"
#include "mainwindow/inspector/SSelectionInfoHitFileDlg.h"
#include "mainwindow/inspector/SSelectionInfoPropDlg.h"
#include "mainwindow/inspector/SSelectionInfoSmartBlockDlg.h"

class SQVRProjectController;

/**
    The selection inspector: follows the selection of the active timeline document. The
    properties strip at the bottom shows the one selected element's or mix point's times and
    fades; above it one page chosen by what is selected (elements before markers before mix
    points). It learns the active project only from the project messages, and rebuilds itself
    from the model after every change. Main thread.
*/
class SInspectorTimelineComponent : public juce::Component, public SProjectMessageListener
{
public:
    enum ePropertyTabs
    {
        kTabNone = 0,
        kTabGeneric = 1,
        kTabSmartBlock = 2,
        kTabFileBlock = 3,
        kTabMixElement = 4,
        kTabHitFile = 5
    };

    SInspectorTimelineComponent();
    ~SInspectorTimelineComponent() override;

    /** Shows the page of the tab (1 to 5); false for any other value, which hides every page. */
    bool ShowTab(int tab);
    ePropertyTabs GetTab() const { return m_eTab; }
    /** Rebuilds the strip and the pages from the project's selection (none: everything empty). */
    void Refresh(SQVRProjectController* controller);

    SQVRProjectController* GetCurrentController() const { return m_pController; }
    SSelectionInfoPropDlg& GetPropertiesStrip() { return m_Strip; }
    SSelectionInfoGenericDlg& GetGenericPage() { return m_Generic; }
    SSelectionInfoSmartBlockDlg& GetSmartBlockPage() { return m_SmartBlock; }
    SSelectionInfoFileBlockDlg& GetFileBlockPage() { return m_FileBlock; }
    SSelectionInfoHitFileDlg& GetHitFilePage() { return m_HitFile; }
    /** The page of the tab, or null. */
    juce::Component* GetPage(int tab);
    SSelectionInfoMixElementDlg& GetMixElementPage() { return m_MixElement; }

    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;
    bool OnFramerateChanged() override;

    void resized() override;

private:
    void ResetPages();

    SQVRProjectController* m_pController = nullptr;
    ePropertyTabs m_eTab = kTabNone;
    SSelectionInfoPropDlg m_Strip;
    SSelectionInfoGenericDlg m_Generic;
    SSelectionInfoFileBlockDlg m_FileBlock;
    SSelectionInfoSmartBlockDlg m_SmartBlock;
    SSelectionInfoMixElementDlg m_MixElement;
    SSelectionInfoHitFileDlg m_HitFile;
};
