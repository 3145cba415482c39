/*
 * Clears the caller's window pointer and passes the project state on to the controller.
 */
#include "app/shell/SCuratorDlg.h"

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
