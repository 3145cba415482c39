#pragma once
// The bin until its own part builds it: it answers the questions and offers the slots the
// window's commands use, and records every slot called.

#include "mainwindow/panels/SPanelPlaceholder.h"

/**
    The sound-file bin: its file table's state is only what the tests set (how many sound
    files it lists and how many rows are selected), and its buttons' slots are recorded.
*/
class SBinPlaceholder final : public SPanelPlaceholder
{
public:
    SBinPlaceholder();

    /** The table's state: rows listed and rows selected (clamped to the rows). */
    void SetTableState(int soundFiles, int selectedRows);
    int GetNumSoundFiles() const { return m_iFiles; }
    int GetNumSelectedRows() const { return m_iSelected; }
    bool CanSelectAll() const { return m_iFiles > 0; }

    void OnRemoveFileButton();
    void OnSelectUnusedButton();
    void OnShowFileButton();
    /** Selects every row. */
    void OnSelectAll();

private:
    int m_iFiles = 0;
    int m_iSelected = 0;
};
