/*
 * Relays project state and cue requests to the attached callbacks.
 */
#include "app/shell/windows/SCuratorDlg.h"

bool SCuratorDlg::Show(void*, void** window)
{
    if (window != nullptr)
        *window = nullptr;
    return false;
}

void SCuratorDlg::SetProjectActive(bool active)
{
    if (m_Controller)
        m_Controller(active);
}

void SCuratorDlg::ShowInCurator(const SCuratorShowStruct& request)
{
    // Kinds outside kShowCue to kShowCueAtStartAndLength, both ends included, are dropped
    // silently.
    if (m_Show && request.m_lKind >= SCuratorShowStruct::kShowCue &&
        request.m_lKind <= SCuratorShowStruct::kShowCueAtStartAndLength)
        m_Show(request);
}
