/*
 * Keeps a count of files and of selected rows for the window's commands to query, and records the
 * slot calls by name.
 */
#include "mainwindow/panels/SCommandPanelPlaceholders.h"

#include <algorithm>

SBinPlaceholder::SBinPlaceholder() : SPanelPlaceholder("Bin", kBinTable, true) {}

void SBinPlaceholder::SetTableState(int soundFiles, int selectedRows)
{
    m_iFiles = std::max(0, soundFiles);
    // The file count is set first because it is the upper limit: 3 files with 5 selected gives 3.
    m_iSelected = std::clamp(selectedRows, 0, m_iFiles);
}

void SBinPlaceholder::OnRemoveFileButton()
{
    Record("OnRemoveFileButton");
}

void SBinPlaceholder::OnSelectUnusedButton()
{
    Record("OnSelectUnusedButton");
}

void SBinPlaceholder::OnShowFileButton()
{
    Record("OnShowFileButton");
}

void SBinPlaceholder::OnSelectAll()
{
    Record("OnSelectAll");
    m_iSelected = m_iFiles;
}
