#pragma once
// The content of the "Bin" tab: the file table on the left, a 3-pixel resizer bar and the
// blocks panel on the right. It follows the registry's imports and the waveform loader.

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "mainwindow/bin/SBinBlocksComponent.h"
#include "mainwindow/bin/SBinHost.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "ui/focus/SFocusable.h"

class SBinComponent final : public juce::Component, public SFocusable, private SProjectMessageListener
{
public:
    /** The inspector, the tab's text and the window's commands are the host's. */
    explicit SBinComponent(SBinHost& host);
    ~SBinComponent() override;

    /** Once the window's panels stand: the buttons, no shown file, empty grids. */
    void Initialize();
    /** Closes one file through the table. */
    bool CloseSoundFile(SSoundFile* file) { return m_Table.CloseSoundFile(file); }
    /** The window's 25 ms tick: the preview engine's periodic action. */
    void OnPeriodicalAction() { m_Table.OnPeriodicalAction(); }

    SBinTableComponent& GetTable() { return m_Table; }
    SBinBlocksComponent& GetBlocks() { return m_Blocks; }

    // SFocusable
    /** The bin inspector, and the preview player takes the transport focus. */
    void GotFocused() override;
    void GotUnfocused() override { m_Table.SetFocused(false); }

    void resized() override;

private:
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnFileImported(SSoundFile* file) override;
    bool OnFileClosed(SSoundFile* file) override;
    bool OnWaveDataLoaded(SSoundFile* file) override;

    juce::StretchableLayoutManager m_Layout;
    juce::StretchableLayoutResizerBar m_Bar{&m_Layout, 1, true};
    SBinBlocksComponent m_Blocks;
    SBinHost& m_Host;
    SBinTableComponent m_Table;
};
