/*
 * Shows one sound file's blocks or sections in two grids that share the same area, one visible at
 * a time. Choosing a file loads both grids; choosing a file or switching the view ends in
 * OnBlockSelectionChanged, which rewrites the labels and broadcasts. Grid indices count the cells
 * of the visible view, so GetBlockSelection and OnDrag turn section indices into block indices
 * before MakeTrackOfBlocks copies the range for an insert or a drag. m_pFile does not own the
 * file, so the panel must be given another file or null before the shown one goes.
 */
#include "mainwindow/bin/SBinBlocksComponent.h"

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/time/STimeParser.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
const juce::Colour kBlocksPanelBacking{0xff333333};

// Tries the image numbers from 0 upwards and returns the first with this name. An unknown name
// gives kImageNone, so a misspelt one is noticed only at run time.
UI_ImageEnum BlocksPanelImage(const char* name)
{
    for (int i = 0; i < kImageCount; ++i)
        if (SImage::GetImageName(static_cast<UI_ImageEnum>(i)) == name)
            return static_cast<UI_ImageEnum>(i);
    return kImageNone;
}

juce::String BlocksPanelTime(const STime& time)
{
    return STimeParser::GetString(time, eTimeParserConvActualFrameRate, true, false).GetJuceString();
}
} // namespace

SBinBlocksComponent::SBinBlocksComponent()
{
    setWantsKeyboardFocus(true);
    for (juce::Label* label : {&m_Info, &m_Start, &m_Length})
    {
        label->setColour(juce::Label::textColourId, kBrightTextColor);
        label->setFont(juce::Font(13.0f));
        addAndMakeVisible(*label);
    }
    // Placeholders: the first OnFileSelect, even with null, replaces all three texts.
    m_Info.setText("File: X blocks", juce::dontSendNotification);
    m_Start.setText("Start:", juce::dontSendNotification);
    m_Length.setText("Length:", juce::dontSendNotification);
    addAndMakeVisible(m_Blocks);
    // Added without being shown, to match m_bBlocksView, which starts as true.
    addChildComponent(m_Sections);
    SImage::SetupSVGToggleButton(BlocksPanelImage("blocks.svg"), m_BlocksButton);
    SImage::SetupSVGToggleButton(BlocksPanelImage("sections.svg"), m_SectionsButton);
    m_BlocksButton.setTooltip("Show Blocks");
    m_SectionsButton.setTooltip("Show Sections");
    for (juce::DrawableButton* button : {&m_BlocksButton, &m_SectionsButton})
    {
        // Within one radio group, switching one button on switches the other off.
        button->setRadioGroupId(10);
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Set without a notification, since the blocks view is already the current one.
    m_BlocksButton.setToggleState(true, juce::dontSendNotification);
    setSize(500, 300);
}

SBinBlocksComponent::~SBinBlocksComponent() = default;

void SBinBlocksComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 500 by 300 the info label spans 10 to 270, Start 270 to 370 and Length 380 to 490. The
    // grids get 300 - 63 = 237 pixels, from 28 down to 265, between the strips of 28 and 35 that
    // paint fills. std::max keeps a very small panel from giving negative sizes.
    m_Info.setBounds(10, 5, std::max(0, w - 240), 18);
    m_Start.setBounds(w - 230, 5, 100, 18);
    m_Length.setBounds(w - 120, 5, 110, 18);
    m_Blocks.setBounds(0, 28, w, std::max(0, h - 63));
    m_Sections.setBounds(0, 28, w, std::max(0, h - 63));
    m_BlocksButton.setBounds(10, h - 30, 27, 25);
    m_SectionsButton.setBounds(37, h - 30, 26, 25);
}

void SBinBlocksComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kBlocksPanelBacking);
    g.fillRect(0, 0, getWidth(), 28);
    g.fillRect(0, getHeight() - 35, getWidth(), 35);
}

void SBinBlocksComponent::buttonClicked(juce::Button* button)
{
    // A click counts only when it leaves its button switched on.
    if (button == &m_BlocksButton && m_BlocksButton.getToggleState())
        ShowBlocksView();
    else if (button == &m_SectionsButton && m_SectionsButton.getToggleState())
        ShowSectionsView();
}

const SSeqTrackEdit* SBinBlocksComponent::GetBlockTrack() const
{
    return m_pFile != nullptr ? &m_pFile->GetBlockTrack() : nullptr;
}

// A file with an empty block track is treated like null: the grids stay cleared and no file is
// shown. The closing call brings the labels in line with whatever the visible grid now has
// selected.
void SBinBlocksComponent::OnFileSelect(SSoundFile* file)
{
    m_Blocks.Clear();
    m_Sections.Clear();
    m_pFile = nullptr;
    if (file != nullptr && file->GetBlockTrack().GetNumElements() > 0)
    {
        m_pFile = file;
        m_Blocks.SetSoundFile(file, &file->GetBlockTrack());
        m_Sections.SetSoundFile(file, &file->GetBlockTrack());
    }
    const SBlocksGrid& grid = Visible();
    OnBlockSelectionChanged(grid.GetSelectionStart(), grid.GetSelectionEnd());
}

// In the sections view the range runs from the first block of the first selected section to the
// last block of the last one: sections holding blocks 4 to 7 and 8 to 11 give 4 and 11. A section
// index outside the list leaves its side at -1.
void SBinBlocksComponent::GetBlockSelection(int& first, int& last) const
{
    if (m_bBlocksView)
    {
        first = m_Blocks.GetSelectionStart();
        last = first < 0 ? -1 : m_Blocks.GetSelectionEnd();
        return;
    }
    first = last = -1;
    const auto& sections = m_Sections.GetSections();
    const int start = m_Sections.GetSelectionStart();
    const int end = m_Sections.GetSelectionEnd();
    if (start >= 0 && start < static_cast<int>(sections.size()))
        first = static_cast<int>(sections[static_cast<size_t>(start)].m_lFirstBlock);
    if (end >= 0 && end < static_cast<int>(sections.size()))
        last = static_cast<int>(sections[static_cast<size_t>(end)].m_lLastBlock);
}

bool SBinBlocksComponent::HasBlockSelection() const
{
    int first = -1;
    int last = -1;
    GetBlockSelection(first, last);
    return first >= 0 && last >= first;
}

// Both arguments are cell indices of the visible grid, and a negative start means nothing is
// selected; the labels then describe the whole file. Without a shown file they show dashes.
void SBinBlocksComponent::OnBlockSelectionChanged(int start, int end)
{
    if (m_pFile == nullptr)
    {
        m_Info.setText({}, juce::dontSendNotification);
        m_Start.setText("Start: --:--:--", juce::dontSendNotification);
        m_Length.setText("Length: --:--:--", juce::dontSendNotification);
    }
    else
    {
        const bool blocks = m_bBlocksView;
        const int n = blocks ? static_cast<int>(m_pFile->GetBlockTrack().GetNumElements())
                             : static_cast<int>(m_Sections.GetSections().size());
        const juce::String one = blocks ? "Block" : "Section";
        const juce::String many = blocks ? "Blocks" : "Sections";
        if (start < 0)
        {
            m_Info.setText(m_pFile->GetDisplayName().GetJuceString() + ": " +
                               (n == 1 ? "1 " + one : juce::String(n) + " " + many),
                           juce::dontSendNotification);
            m_Start.setText("Start: " + BlocksPanelTime(STime(0.0)), juce::dontSendNotification);
            m_Length.setText("Length: " + BlocksPanelTime(m_pFile->GetBlockTrack().GetLength()),
                             juce::dontSendNotification);
        }
        else
        {
            // Indices count from 0 and the text from 1: blocks 2 to 4 of 10 read "Blocks 3 - 5 of
            // 10".
            if (start == end)
                m_Info.setText(one + " " + juce::String(start + 1) + " of " + juce::String(n),
                               juce::dontSendNotification);
            else
                m_Info.setText(many + " " + juce::String(start + 1) + " - " + juce::String(end + 1) + " of " +
                                   juce::String(n),
                               juce::dontSendNotification);
            STime from;
            STime to;
            if (blocks)
            {
                const SElementBase* a = m_Blocks.GetBlock(start);
                const SElementBase* b = m_Blocks.GetBlock(end);
                // A missing first block counts as time 0; a missing last block makes the length
                // zero.
                from = a != nullptr ? a->GetStart() : STime(0.0);
                to = b != nullptr ? b->GetEnd() : from;
            }
            else
            {
                const auto& sections = m_Sections.GetSections();
                // Both indices must lie within the section list, because at() throws otherwise.
                from = sections.at(static_cast<size_t>(start)).m_Start;
                to = sections.at(static_cast<size_t>(end)).m_End;
            }
            m_Start.setText("Start: " + BlocksPanelTime(from), juce::dontSendNotification);
            m_Length.setText("Length: " + BlocksPanelTime(to - from), juce::dontSendNotification);
        }
    }
    if (SBroadcast* broadcaster = SBroadcast::GetIfExists())
        broadcaster->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SBinBlocksComponent::ShowBlocksView()
{
    // Set before the labels are refreshed, as OnBlockSelectionChanged reads it to choose between
    // block and section wording. The hidden grid's selection is not touched by the switch.
    m_bBlocksView = true;
    m_Sections.setVisible(false);
    m_Blocks.setVisible(true);
    m_Blocks.repaint();
    OnBlockSelectionChanged(m_Blocks.GetSelectionStart(), m_Blocks.GetSelectionEnd());
    repaint();
}

void SBinBlocksComponent::ShowSectionsView()
{
    m_bBlocksView = false;
    m_Blocks.setVisible(false);
    m_Sections.setVisible(true);
    m_Sections.repaint();
    OnBlockSelectionChanged(m_Sections.GetSelectionStart(), m_Sections.GetSelectionEnd());
    repaint();
}

void SBinBlocksComponent::RepaintGrids()
{
    // The casts give both grids one type for the list. The hidden grid is included, so it is up to
    // date when shown.
    for (SBlocksGrid* grid : {static_cast<SBlocksGrid*>(&m_Blocks), static_cast<SBlocksGrid*>(&m_Sections)})
        for (int i = 0; i < grid->GetNumCells(); ++i)
            grid->GetCell(i)->repaint();
}

void SBinBlocksComponent::SelectAll()
{
    Visible().SelectAll();
}

// Copies the elements, inclusive at both ends, so 3 to 5 gives up to three, and the file's own
// block track stays as it is. Indices without an element are skipped. The caller owns the returned
// track.
std::unique_ptr<SSeqTrack> SBinBlocksComponent::MakeTrackOfBlocks(int first, int last) const
{
    SApplicationController* application = SApplicationController::Get();
    if (m_pFile == nullptr || application == nullptr || first < 0 || last < first)
        return nullptr;
    const SSeqTrackEdit& blocks = m_pFile->GetBlockTrack();
    SElementList copies;
    for (int i = first; i <= last; ++i)
        if (const SElementPtr block = blocks.GetElement(static_cast<unsigned long>(i)))
            copies.push_back(block->MakeCopy());
    if (copies.empty())
        return nullptr;
    return application->CreateTrackForSameCueElements(copies);
}

void SBinBlocksComponent::OnDrag(int start, int end, juce::Component* cell)
{
    if (m_bDragStarted || start < 0)
        return;
    // Set before the checks below, so a drag that fails is not tried again on further moves of the
    // same press. OnGridMouseUp clears it.
    m_bDragStarted = true;
    if (!m_bBlocksView)
    {
        const auto& sections = m_Sections.GetSections();
        if (start >= static_cast<int>(sections.size()) || end >= static_cast<int>(sections.size()))
            return;
        start = static_cast<int>(sections[static_cast<size_t>(start)].m_lFirstBlock);
        end = static_cast<int>(sections[static_cast<size_t>(end)].m_lLastBlock);
    }
    // Shared rather than unique, because the payload has to hold the track after this method
    // returns.
    std::shared_ptr<SSeqTrack> track = MakeTrackOfBlocks(start, end);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!track || container == nullptr)
        return;
    SDragDropContainer::Ptr payload = new SDragDropContainer(SDragDropContainer::kKindTrack, false, 0, nullptr);
    payload->SetTrack(track.get());
    payload->KeepAlive(track);
    // With an empty image JUCE draws the drag picture from the source component, here the cell or,
    // without one, the whole panel.
    container->startDragging(payload->ToDescription(), cell != nullptr ? cell : this, juce::ScaledImage(), true);
}

void SBinBlocksComponent::InsertIntoTimeline()
{
    int first = -1;
    int last = -1;
    GetBlockSelection(first, last);
    // The copies are made before a project is asked for, so an empty selection never opens one.
    std::unique_ptr<SSeqTrack> track = MakeTrackOfBlocks(first, last);
    SApplicationController* application = SApplicationController::Get();
    if (!track || application == nullptr)
        return;
    SShellProjectCalls* project = application->GetOrOpenProject();
    SQVRProjectController* controller = project != nullptr ? project->GetProjectController() : nullptr;
    SCommandController* commands = controller != nullptr ? controller->GetCommandController() : nullptr;
    // The command gets a plain pointer; the track is still owned here and is released when the
    // method ends.
    if (commands != nullptr)
        commands->InsertTrack(track.get(), nullptr, true, STime(-1.0), false, false, nullptr, false);
}

void SBinBlocksComponent::OnGridContextMenu(bool blocksSelected)
{
    // Without a callback set, the request is dropped.
    if (onContextMenu)
        onContextMenu(blocksSelected);
}

void SBinBlocksComponent::StartPreview()
{
    if (onPreview)
        onPreview();
}
