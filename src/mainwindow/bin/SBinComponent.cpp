/*
 * Lays out the file table, a divider bar and the blocks panel side by side and passes bin events
 * on to them. Imported files go to the table; a loaded waveform only redraws the grids of the file
 * on show.
 */
#include "mainwindow/bin/SBinComponent.h"

#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"

SBinComponent::SBinComponent(SBinHost& host) : m_Host(host), m_Table(m_Blocks, host)
{
    setName("Bin");
    // Minimum, maximum and preferred widths; the item numbers follow the order of the array in
    // resized.
    m_Layout.setItemLayout(0, 200, 10000, 250);
    m_Layout.setItemLayout(1, 3, 3, 3);
    m_Layout.setItemLayout(2, 400, 10000, 350);
    addAndMakeVisible(m_Table);
    addAndMakeVisible(m_Bar);
    addAndMakeVisible(m_Blocks);
    setSize(600, 400);
}

SBinComponent::~SBinComponent() = default;

void SBinComponent::Initialize()
{
    m_Table.UpdateButtons();
    // Replaces the panel's placeholder labels with the texts for no file.
    m_Blocks.OnFileSelect(nullptr);
}

void SBinComponent::GotFocused()
{
    m_Table.SetFocused(true);
    m_Host.ShowBinInspector();
    m_Table.PlayerFocused();
}

void SBinComponent::resized()
{
    juce::Component* items[] = {&m_Table, &m_Bar, &m_Blocks};
    m_Layout.layOutComponents(items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

bool SBinComponent::OnDocumentChanged(SProjectController*, const SBitFlags&)
{
    repaint();
    return true;
}

bool SBinComponent::OnFileImported(SSoundFile* file)
{
    if (file != nullptr && SBinFiles::IsBinFile(*file))
    {
        // The rows are rebuilt first, so that the new file has one to select.
        m_Table.Populate();
        m_Table.SelectFile(file);
        m_Table.UpdateButtons();
    }
    return true;
}

bool SBinComponent::OnFileClosed(SSoundFile* file)
{
    // The file goes right after this message: no row, grid or preview may keep it.
    m_Table.ForgetFile(file);
    return true;
}

bool SBinComponent::OnWaveDataLoaded(SSoundFile* file)
{
    // The cells are drawn again with the waveform; the grid's selection stays.
    if (file != nullptr && file == m_Blocks.GetShownFile())
        m_Blocks.RepaintGrids();
    return true;
}
