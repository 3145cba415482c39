/*
 * Translates the control bar's tool buttons into calls on a document's command controller, one
 * switch for whether a button is available and one for its click. Both work on the controller set
 * last and treat none as everything disabled, so the bar can ask at any time.
 */
#include "mainwindow/controlbar/SControlBarTools.h"

#include "app/commands/SQVRCommandController.h"
#include "project/export/SExportSettings.h"

bool SControlBarTools::IsEnabled(EToolButton button)
{
    if (m_pCommands == nullptr)
        return false;
    SQVRCommandController& c = *m_pCommands;
    switch (button)
    {
    case kAddMarker:
        return c.IsEnabledAddMarkerAtPlayhead();
    case kAddHitFile:
        return c.IsEnabledAddHitFileAtPlayhead();
    case kSmartExtend:
        return c.IsEnabledSmartExtend();
    case kTimingControl:
        // For this button the question is whether the mode may be switched; IsTimingControlOn
        // tells whether it is on.
        return c.IsTimingControlAllowed();
    case kCutVideoToMusic:
        return c.IsEnabledExportCutVideo();
    case kRazor:
        return c.IsEnabledRazorAtPlayhead();
    case kPreviousParam:
        return c.IsEnabledMoveToPreviousParam();
    case kAddMood:
        return c.IsEnabledRazorMixAtPlayhead();
    case kAddVolume:
        return c.IsEnabledInsertVolumeAtPlayhead();
    case kNextParam:
        return c.IsEnabledMoveToNextParam();
    // The count is not a button. Listing it without a default lets the compiler warn about an enum
    // value that has no case.
    case kNumToolButtons:
        break;
    }
    return false;
}

// Does not ask IsEnabled again; the bar keeps unavailable buttons disabled.
void SControlBarTools::Click(EToolButton button, bool toggleOn)
{
    if (m_pCommands == nullptr)
        return;
    SQVRCommandController& c = *m_pCommands;
    switch (button)
    {
    case kAddMarker:
        c.AddMarkerAtPlayhead(SElementMarker::eMarkerPlain);
        break;
    case kAddHitFile:
        c.AddHitFileAtPlayhead();
        break;
    case kSmartExtend:
        c.SmartExtend();
        break;
    case kTimingControl:
        // The one tool with a lasting state, and so the one that reads toggleOn.
        c.SetTimingControl(toggleOn);
        break;
    case kCutVideoToMusic:
        c.ExportCutVideo(static_cast<ExportOperation>(0), false);
        break;
    case kRazor:
        c.RazorAtPlayhead();
        break;
    case kPreviousParam:
        c.MoveToPreviousParam();
        break;
    case kAddMood:
        c.RazorMixAtPlayhead();
        break;
    case kAddVolume:
        c.InsertVolumeAtPlayhead();
        break;
    case kNextParam:
        c.MoveToNextParam();
        break;
    case kNumToolButtons:
        break;
    }
}

bool SControlBarTools::IsTimingControlOn()
{
    return m_pCommands != nullptr && m_pCommands->IsTimingControlOn();
}
