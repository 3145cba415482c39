#pragma once
// The bin and the video panel until their own parts build them: each answers the questions
// and offers the slots the window's commands use, and records every slot called.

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

/** The video panel: never a pop-out window, and every slot recorded ("SetVideoOffset 2.000"). */
class SVideoPanelPlaceholder final : public SPanelPlaceholder
{
public:
    SVideoPanelPlaceholder();

    bool externWindowExists() const { return false; }
    void AddOrReplaceVideo() { Record("AddOrReplaceVideo"); }
    void RemoveVideo() { Record("RemoveVideo"); }
    void ImportAudioFromVideo() { Record("ImportAudioFromVideo"); }
    void SetVideoOffset(const STime& offset);
};
