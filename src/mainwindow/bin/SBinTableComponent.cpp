/*
 * Lists the bin's open sound files in a table, with a strip of five buttons, and turns clicks,
 * menus and drags into calls on the registry, the blocks panel and the active project. The rows
 * are shared pointers in m_Files, and a row number is an index into that list, so list and table
 * must change together. A selection change is the hub: it switches the blocks panel, rebuilds the
 * preview track, tells the host and refreshes the buttons. Closing a file first empties the
 * scratch preview project, then asks the registry, then rebuilds the list.
 */
#include "mainwindow/bin/SBinTableComponent.h"

#include <algorithm>
#include <cmath>

#include "app/commands/SCommandController.h"
#include "app/controllers/SProjectController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/time/STimeParser.h"
#include "library/records/SCueIcon.h"
#include "mainwindow/bin/SBinBlocksComponent.h"
#include "mainwindow/bin/SBinCommandIds.h"
#include "mainwindow/bin/SBinHost.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/commands/SCommandMenuItem.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SOpenOrTell.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
// Fills the strip behind the buttons; paint and resized must agree that it is 35 pixels high.
const juce::Colour kBinTableBacking{0xff333333};

// Looks an image up by its file name with a linear search over the enum; a name that matches no
// image gives kImageNone.
UI_ImageEnum BinTableImage(const juce::String& name)
{
    for (int i = 0; i < kImageCount; ++i)
        if (SImage::GetImageName(static_cast<UI_ImageEnum>(i)) == name)
            return static_cast<UI_ImageEnum>(i);
    return kImageNone;
}

struct BinButtonText
{
    const char* name;
    const char* tooltip;
    const char* image;
};

// The order is a contract: UpdateButtons and buttonClicked address these buttons by index, 0 for
// adding up to 4 for inserting. Moving or adding an entry means changing both.
constexpr BinButtonText kBinButtons[] = {{"Add File", "Add File", "AddFile.svg"},
                                         {"Remove File", "Close Selected File(s)", "RemoveFile.svg"},
                                         {"Show File", "Show File Location", "ShowFile.svg"},
                                         {"Select Unused Files", "Select Unused Files", "SelectUnused.svg"},
                                         {"Insert Blocks", "Insert Blocks To Timeline", "Insert.svg"}};

/** The command controller of the project the shell gives (the active one or a new one); null without one. */
SCommandController* BinTargetCommands()
{
    // Each link of this chain may be null and is tested before the next is asked. Since
    // GetOrOpenProject can open a project, callers make sure they have something to insert before
    // calling here.
    SApplicationController* application = SApplicationController::Get();
    SShellProjectCalls* project = application != nullptr ? application->GetOrOpenProject() : nullptr;
    SQVRProjectController* controller = project != nullptr ? project->GetProjectController() : nullptr;
    return controller != nullptr ? controller->GetCommandController() : nullptr;
}
} // namespace

SBinTableComponent::SBinTableComponent(SBinBlocksComponent& blocks, SBinHost& host)
    : STransportInterface(kBinTable), m_Blocks(blocks), m_Host(host), m_Table("Bin Files", this)
{
    m_Table.setOutlineThickness(1);
    m_Table.setMultipleSelectionEnabled(true);
    // Space plays or stops the preview of the selection, as the control bar's Space does.
    m_Table.SetSpaceKeyAction([this](MTableViewSpaceKey&, juce::ModifierKeys keys) { OnPlayPressed(keys.isShiftDown()); });
    m_Table.setColour(juce::ListBox::backgroundColourId, kBackgroundColor);
    juce::TableHeaderComponent& header = m_Table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn("  ", 1, 40, 30, 45, flags);
    // A maximum of -1 means no upper limit, so with stretch-to-fit on, this column takes up the
    // width the other two cannot.
    header.addColumn("Name", 2, 200, 50, -1, flags);
    const int length = GetLengthColumnWidth();
    // The least width is also the starting width, and the maximum never falls below it: a computed
    // 79 gives a range of 79 to 100, a computed 120 gives 120 to 120.
    header.addColumn("Length", 3, length, length, std::max(100, length), flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    addAndMakeVisible(m_Table);

    for (const BinButtonText& text : kBinButtons)
    {
        auto button = std::make_unique<juce::DrawableButton>(text.name, juce::DrawableButton::ImageFitted);
        SImage::SetupSVGButton(BinTableImage(text.image), *button);
        button->setTooltip(text.tooltip);
        // The buttons stay out of the keyboard focus, by tabbing and by clicking, so a click on
        // one does not take Space away from the table.
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->addListener(this);
        addAndMakeVisible(*button);
        m_Buttons.push_back(std::move(button));
    }
    setSize(250, 400);
    // Indexes all five buttons without a check, so it has to come after the loop that creates
    // them.
    UpdateButtons();

    // The blocks panel's grids open this table's menus and play through its preview.
    m_Blocks.onContextMenu = [this](bool blocksSelected) {
        OnContextMenu(blocksSelected ? kMenuBlocks : kMenuNothing);
    };
    m_Blocks.onPreview = [this] { StartPlaying(); };
}

SBinTableComponent::~SBinTableComponent()
{
    // Both callbacks capture this, and the panel is only referenced here, so it can outlive the
    // table. In SBinComponent it does: m_Blocks is declared before m_Table and is therefore
    // destroyed after it.
    m_Blocks.onContextMenu = nullptr;
    m_Blocks.onPreview = nullptr;
    // The table holds a plain pointer to this object as its model; detaching it keeps the table
    // from calling back while the members are being destroyed.
    m_Table.setModel(nullptr);
}

// ----- the list -----

void SBinTableComponent::Populate()
{
    // The panel lets go of its file before the list drops its shares, which may be the last ones.
    m_Blocks.OnFileSelect(nullptr);
    m_Files.clear();
    if (SSoundFileMgr* manager = SSoundFileMgr::GetIfExists())
        m_Files = SBinFiles::SharedFiles(*manager);
    // Old row numbers mean nothing in the new list, so the selection goes before the table counts
    // its rows again. If any row was selected, this also runs selectedRowsChanged, which by now
    // reads the new m_Files.
    m_Table.deselectAllRows();
    m_Table.updateContent();
    m_Table.resized();
    repaint();
    UpdateButtons();
    UpdateTabText();
}

void SBinTableComponent::UpdateButtons()
{
    const int selected = GetNumSelected();
    m_Buttons[0]->setEnabled(true);
    m_Buttons[1]->setEnabled(selected > 0);
    m_Buttons[2]->setEnabled(selected == 1);
    m_Buttons[3]->setEnabled(!m_Files.empty());
    m_Buttons[4]->setEnabled(selected > 0);
}

void SBinTableComponent::UpdateTabText()
{
    // Three files give "Bin (3)", and an empty list plain "Bin" without a count.
    m_sTabText = m_Files.empty() ? juce::String("Bin") : "Bin (" + juce::String(m_Files.size()) + ")";
    m_Host.BinTabTextChanged(m_sTabText);
}

void SBinTableComponent::SelectOnly(int row)
{
    m_Table.selectRow(row, false, true);
    m_Table.scrollToEnsureRowIsOnscreen(row);
}

// Compares by address. A file that is not listed, or null, leaves the present selection as it is.
void SBinTableComponent::SelectFile(const SSoundFile* file)
{
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (m_Files[i].get() == file)
        {
            SelectOnly(static_cast<int>(i));
            return;
        }
}

int SBinTableComponent::GetNumSelected() const
{
    return m_Table.getNumSelectedRows();
}

SSoundFile* SBinTableComponent::GetSelectedFile() const
{
    if (m_Table.getNumSelectedRows() == 0)
        return nullptr;
    const int row = m_Table.getSelectedRow(0);
    // With several rows selected this is the topmost one. The range test covers the moment when
    // m_Files has already shrunk but the table still holds the old selection.
    return row >= 0 && row < GetNumSoundFiles() ? m_Files[static_cast<size_t>(row)].get() : nullptr;
}

bool SBinTableComponent::GetSelectedFiles(std::vector<std::shared_ptr<SSoundFile>>& files) const
{
    files.clear();
    for (int row = 0; row < GetNumSoundFiles(); ++row)
        if (m_Table.isRowSelected(row))
            files.push_back(m_Files[static_cast<size_t>(row)]);
    return !files.empty();
}

std::vector<SSoundFile*> SBinTableComponent::SelectedFilePointers() const
{
    std::vector<SSoundFile*> files;
    for (int row = 0; row < GetNumSoundFiles(); ++row)
        if (m_Table.isRowSelected(row))
            files.push_back(m_Files[static_cast<size_t>(row)].get());
    return files;
}

void SBinTableComponent::OnSelectAll()
{
    if (m_Files.empty())
        return;
    // With exactly one row selected the grids show that file, so Select All means its blocks; with
    // none or several it means the rows. Five files with two selected become rows 0 to 4. A list
    // of one selected file therefore goes to the blocks.
    if (GetNumSelected() == 1)
        m_Blocks.SelectAll();
    else
        m_Table.selectRangeOfRows(0, GetNumSoundFiles() - 1, true);
}

void SBinTableComponent::ForgetFile(const SSoundFile* file)
{
    const auto found = std::find_if(m_Files.begin(), m_Files.end(),
                                    [file](const std::shared_ptr<SSoundFile>& row) { return row.get() == file; });
    // Done before the test for a missing row, so the panel drops the file even when the list does
    // not hold it.
    if (m_Blocks.GetShownFile() == file)
        m_Blocks.OnFileSelect(nullptr);
    if (found == m_Files.end())
        return;
    // The preview's tracks go before the row's share of the file does. The iterator found is still
    // in use here, so nothing between the search and the erase may change m_Files.
    if (SCommandController* commands = m_Scratch.GetCommands())
    {
        commands->StopPlaying();
        commands->DeleteAllAudioTracks();
    }
    m_Files.erase(found);
    // Deselecting comes after the erase because selectedRowsChanged may run inside it and must see
    // the list without the file.
    m_Table.deselectAllRows();
    m_Table.updateContent();
    repaint();
    UpdateButtons();
    UpdateTabText();
}

// False means a null file, no registry or a close the registry did not carry out. The list is
// rebuilt in the last two cases too. The file must not be touched after the close, which may have
// destroyed it.
bool SBinTableComponent::CloseSoundFile(SSoundFile* file)
{
    if (file == nullptr)
        return false;
    StopPreview();
    if (SCommandController* commands = m_Scratch.GetCommands())
        commands->DeleteAllAudioTracks();
    SSoundFileMgr* manager = SSoundFileMgr::GetIfExists();
    const bool closed = manager != nullptr && SBinFiles::Close(*manager, *file);
    Populate();
    return closed;
}

// ----- actions -----

void SBinTableComponent::OnAddFileButton()
{
    SSoundFileMgr::Get()->ImportWithDialog(nullptr);
}

void SBinTableComponent::OnRemoveFileButton()
{
    // The preview is stopped and emptied first, so none of its tracks still plays a file while
    // that file is being closed.
    StopPreview();
    if (SCommandController* commands = m_Scratch.GetCommands())
        commands->DeleteAllAudioTracks();
    // Plain pointers: each file goes with the registry's close, not when this list goes.
    const std::vector<SSoundFile*> files = SelectedFilePointers();
    // The selection was copied before the loop because a close can reach ForgetFile, which erases
    // a row and clears the selection; reading the table inside the loop would then miss files.
    if (files.empty())
        return;
    if (SSoundFileMgr* manager = SSoundFileMgr::GetIfExists())
        for (SSoundFile* file : files)
            SBinFiles::Close(*manager, *file);
    Populate();
}

void SBinTableComponent::OnShowFileButton()
{
    SSoundFile* file = GetSelectedFile();
    if (file == nullptr)
        return;
    const SFileSpec& where = file->GetFile();
    if (where.Exists())
    {
        // A box names the folder when the desktop did not show it.
        SOpenOrTell::Location(where);
        return;
    }
    // A row whose file has gone (a cue no longer in the library, a file moved or deleted): the
    // user is told instead of nothing happening.
    const SString name = where.GetFileName().IsEmpty() ? file->GetDisplayName() : where.GetFileName();
    // The display name stands in for a file whose location has no file name.
    SMessageDialog::Get()->ShowMessage("PR_FILE_NOT_FOUND", SMessageDialogBase::kErrTypeOk, name);
}

void SBinTableComponent::OnSelectUnusedButton()
{
    m_Table.deselectAllRows();
    SSoundFileMgr* manager = SSoundFileMgr::GetIfExists();
    if (manager == nullptr)
        return;
    // The rows are added to the selection one by one: the second argument keeps the table from
    // scrolling, the third keeps the rows already selected.
    for (int row = 0; row < GetNumSoundFiles(); ++row)
        if (!manager->IsSoundFileUsed(m_Files[static_cast<size_t>(row)].get()))
            m_Table.selectRow(row, true, false);
    // A single match is treated like a click on its row: the preview stops and the grids show the
    // file.
    if (GetNumSelected() == 1)
    {
        StopPreview();
        m_Blocks.OnFileSelect(GetSelectedFile());
    }
}

void SBinTableComponent::OnInsertButton()
{
    // A block range in the panel wins over the selected rows, so with one file selected and some
    // of its blocks marked, only the blocks are inserted.
    if (m_Blocks.HasBlockSelection())
    {
        m_Blocks.InsertIntoTimeline();
        return;
    }
    const int selected = GetNumSelected();
    if (selected == 1)
    {
        SSoundFile* file = GetSelectedFile();
        // The project is asked for only when there is a file, so a missing file never opens a new
        // project.
        SCommandController* commands = file != nullptr ? BinTargetCommands() : nullptr;
        if (commands != nullptr)
        {
            SSeqTrack* track = nullptr;
            commands->InsertSoundFile(*file, false, &track, STime(-1.0), STime(-1.0), false, nullptr);
        }
    }
    else if (selected > 1)
    {
        std::vector<SSoundFile*> files = SelectedFilePointers();
        if (SCommandController* commands = BinTargetCommands())
            commands->InsertSoundFiles(files, false, nullptr, STime(-1.0), STime(-1.0), false, nullptr);
    }
}

void SBinTableComponent::OnEditFile()
{
    SSoundFile* file = GetSelectedFile();
    SApplicationController* application = SApplicationController::Get();
    if (file == nullptr || application == nullptr)
        return;
    // The new project gets copies, so editing there leaves the blocks of the file in the bin
    // unchanged. The track built from them stays owned by this method: InsertTrack receives a
    // plain pointer, and the track is freed on return.
    SElementList elements;
    file->GetBlockTrack().GetElements(elements, SElementBase::eElementAll, SElementBase::eElementSearchCriteria{});
    SElementList copies;
    for (const SElementPtr& element : elements)
        copies.push_back(element->MakeCopy());
    std::unique_ptr<SSeqTrack> track = application->CreateTrackForSameCueElements(copies);
    SShellProjectCalls* project = application->GetNewProject(nullptr);
    SQVRProjectController* controller = project != nullptr ? project->GetProjectController() : nullptr;
    if (track && controller != nullptr && controller->GetCommandController() != nullptr)
        controller->GetCommandController()->InsertTrack(track.get(), nullptr, false, STime(0.0), false, false,
                                                        nullptr, false);
}

bool SBinTableComponent::CanInsertIntoTimeline() const
{
    return GetNumSelected() > 0 || m_Blocks.HasBlockSelection();
}

std::vector<juce::CommandID> SBinTableComponent::CommandsOf(EBinMenu kind)
{
    using MC = SBinCommandIds;
    switch (kind)
    {
    case kMenuFiles: return {MC::kInsertToTimeline, MC::kShowFile, MC::kEditFile, MC::kCloseFiles};
    case kMenuBlocks: return {MC::kInsertToTimeline};
    // kImportAudio is not among the bin's own command rows, so the table does not answer it and it
    // travels along the command chain.
    case kMenuNothing:
        return {MC::kImportAudio, MC::kSelectUnused, MC::kInsertToTimeline,
                MC::kShowFile,    MC::kEditFile,     MC::kCloseFiles};
    }
    return {};
}

juce::PopupMenu SBinTableComponent::MakeContextMenu(EBinMenu kind) const
{
    juce::PopupMenu menu;
    juce::ApplicationCommandManager& commands = m_Host.GetBinCommands();
    // Each item takes its enabled and ticked state from its target at this moment, so the menu has
    // to be made anew for every opening.
    for (const juce::CommandID command : CommandsOf(kind))
        menu.addCommandItem(&commands, command);
    // The keys named as the menu bar names them, not in the toolkit's own words.
    if (const juce::KeyPressMappingSet* keys = commands.getKeyMappings())
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            it.getItem().shortcutKeyDescription =
                SCommandMenuItem::NameKeys(keys->getKeyPressesAssignedToCommand(it.getItem().itemID));
    return menu;
}

void SBinTableComponent::OnContextMenu(EBinMenu kind)
{
    // The chosen item is a command: the manager sends it to the window once the menu has closed.
    MakeContextMenu(kind).showMenuAsync(juce::PopupMenu::Options());
}

// ----- the table -----

int SBinTableComponent::GetLengthColumnWidth()
{
    // The longest length of two-digit hours, at the frame rate now in use; the cell draws its
    // text one pixel in from each side, and the column keeps a few more so it never ends in "...".
    const juce::String longest =
        STimeParser::GetString(STime(99.0 * 3600.0 + 59.0 * 60.0 + 59.99), eTimeParserConvActualFrameRate, true, false)
            .GetJuceString();
    // Digits differ in width in many fonts, so 1 to 9 are all measured as 8: "99" counts as "88".
    // The width then does not depend on which digits the sample length happens to hold.
    const float text =
        juce::Font(kCellFontHeight).getStringWidthFloat(longest.replaceCharacters("123456789", "888888888"));
    // Rounded up, plus 8 pixels: two for the cell's margins and six to spare. A text of 70.2 gives
    // 79, one of 40 gives the minimum of 60.
    return std::max(60, static_cast<int>(std::ceil(text)) + 8);
}

void SBinTableComponent::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    // The selection colour wins; otherwise even rows, starting with row 0, are the dark ones.
    g.fillAll(selected ? kTableSelectedColor : (row % 2 == 1 ? kBackgroundColor : kTableDarkRowColor));
}

void SBinTableComponent::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    // The table may still ask for a row the list has just lost, until updateContent has run.
    if (row < 0 || row >= GetNumSoundFiles())
        return;
    const SSoundFile* file = m_Files[static_cast<size_t>(row)].get();
    juce::String text;
    if (column == 2)
        text = file->GetDisplayName().GetJuceString();
    else if (column == 3)
        text = STimeParser::GetString(file->GetFileLength(), eTimeParserConvActualFrameRate, true, false)
                   .GetJuceString();
    else
        return;
    g.setColour(selected ? kBrightTextColor : kTextColor);
    g.setFont(juce::Font(kCellFontHeight));
    g.drawText(text, 1, 0, width - 2, height, juce::Justification::centredLeft, true);
}

juce::Component* SBinTableComponent::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    // Only column 1 ever gets a component, so for the others the existing one is passed back
    // untouched; they are drawn by paintCell.
    if (column != 1)
        return existing;
    // The toolkit hands the cell's old component to the model, which rebuilds it each time.
    const std::unique_ptr<juce::Component> old(existing);
    // A file without blocking has no icon. Returning null is enough to clear the cell, since the
    // old component is deleted on every path from here.
    if (row < 0 || row >= GetNumSoundFiles() || !m_Files[static_cast<size_t>(row)]->HasBlocking())
        return nullptr;
    const SSoundFile* file = m_Files[static_cast<size_t>(row)].get();
    const juce::Drawable* icon = SCueIcon::Get()->GetIcon(file->IsMultiLayerParentFile() ? 3 : 4);
    if (icon == nullptr)
        return nullptr;
    // The icon belongs to SCueIcon and can serve many rows, while the table takes ownership of
    // what it is given, so each cell gets its own copy.
    auto copy = icon->createCopy();
    copy->setTransformToFit(juce::Rectangle<float>(0.0f, 3.0f, 45.0f, 16.0f), juce::RectanglePlacement::centred);
    // Clicks pass through the icon to the row, so selecting and the context menu work in this
    // column as well.
    copy->setInterceptsMouseClicks(false, false);
    return copy.release();
}

void SBinTableComponent::cellClicked(int row, int, const juce::MouseEvent& e)
{
    // The files menu opens whenever any row is selected, even if the click fell on another one;
    // kMenuNothing is left for an empty selection.
    if (e.mods.isPopupMenu())
        OnContextMenu(m_Table.isRowSelected(row) || GetNumSelected() > 0 ? kMenuFiles : kMenuNothing);
}

void SBinTableComponent::backgroundClicked(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    // Cleared before the menu is built, so the commands that need a selected file, such as Show
    // File, appear disabled.
    m_Table.deselectAllRows();
    OnContextMenu(kMenuNothing);
}

void SBinTableComponent::selectedRowsChanged(int)
{
    // One row shows its blocks; none or several empty the grids. The panel is switched before the
    // preview track is rebuilt, because a library cue plays from the panel's first selected block.
    if (GetNumSelected() == 1)
    {
        StopPreview();
        m_Blocks.OnFileSelect(GetSelectedFile());
    }
    else
        m_Blocks.OnFileSelect(nullptr);
    PreparePreviewTrack();
    ReportSelectionToInspector();
    UpdateButtons();
}

void SBinTableComponent::ReportSelectionToInspector() const
{
    std::vector<std::shared_ptr<SSoundFile>> files;
    // The result is ignored on purpose: an empty list is reported too, so the host learns that
    // nothing is selected.
    GetSelectedFiles(files);
    m_Host.BinSelectionChanged(files);
}

juce::var SBinTableComponent::getDragSourceDescription(const juce::SparseSet<int>&)
{
    SSoundFile* file = GetNumSelected() == 1 ? GetSelectedFile() : nullptr;
    // An empty value tells the toolkit not to start a drag, so only a single selected file can be
    // dragged.
    if (file == nullptr)
        return {};
    SDragDropContainer::Ptr payload = SDragDropContainer::ForSoundFile(file);
    return payload->ToDescription();
}

void SBinTableComponent::buttonClicked(juce::Button* button)
{
    if (button == m_Buttons[0].get())
        OnAddFileButton();
    else if (button == m_Buttons[1].get())
        OnRemoveFileButton();
    else if (button == m_Buttons[2].get())
        OnShowFileButton();
    else if (button == m_Buttons[3].get())
        OnSelectUnusedButton();
    else if (button == m_Buttons[4].get())
        OnInsertButton();
}

void SBinTableComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The table takes all but the bottom 35 pixels, and the clamp keeps its height from going
    // negative in a very low component.
    m_Table.setBounds(0, 0, w, std::max(0, h - 35));
    // The buttons stand side by side at x = 15, 40, 65, 90 and 115. Being 25 high and starting 30
    // above the bottom, they leave 5 pixels of the strip above and below.
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        m_Buttons[i]->setBounds(15 + 25 * static_cast<int>(i), h - 30, 25, 25);
}

void SBinTableComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kBinTableBacking);
    g.fillRect(0, getHeight() - 35, getWidth(), 35);
}
