/*
 * Shows the common folder and a table of the library locations, and hands the user's changes to
 * SLibraryMgr. m_Locations is a snapshot whose indices are the table's row numbers; it is fetched
 * when the page is displayed and again after each change that the manager accepts. Accepted
 * additions and removals also set m_bLocationsChanged, which PanelHidden turns into a single
 * rebuild of the working library. The selected row decides whether the Remove and copy destination
 * buttons are enabled.
 */
#include "prefs/SPrefsFolders.h"

#include <memory>

#include "foundation/system/SLocation.h"
#include "library/manager/SLibraryMgr.h"
#include "prefs/SPrefsPageParts.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalAnswer.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
constexpr int kFoldersMissingImage = 129;
constexpr int kFoldersDefaultImage = 39;
constexpr int kFoldersPlainImage = 47;
} // namespace

SPrefsFolders::SPrefsFolders() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    using namespace prefs_parts;
    setSize(575, 360);
    const auto text = [this](const char* key) { return m_Strings->GetJuceString(key); };
    PlaceLabel(*this, m_CommonSection, {20, 15, 250, 16}, text("TEXT_COMMON_FOLDER_SECTION"));
    PlaceLabel(*this, m_CommonBody, {30, 41, 515, 26}, text("TEXT_COMMON_FOLDER_BODY"), 12.0f);
    m_Path.setReadOnly(true);
    m_Path.setBounds(30, 70, 515, 20);
    addAndMakeVisible(m_Path);
    PlaceButton(*this, m_Browse, {30, 95, 100, 25}, "Browse", this);
    PlaceLabel(*this, m_SoundSection, {20, 140, 200, 16}, text("TEXT_SOUND_FOLDERS_SECTION"));
    PlaceLabel(*this, m_SoundBody, {30, 166, 515, 26}, text("TEXT_SOUND_FOLDERS_BODY"), 12.0f);

    m_Table.setModel(this);
    m_Table.setOutlineThickness(1);
    m_Table.setMultipleSelectionEnabled(false);
    juce::TableHeaderComponent& header = m_Table.getHeader();
    // The columns are not sortable, as a row number is used directly as an index into m_Locations.
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn("  ", 1, 30, 30, -1, flags);
    header.addColumn("Location of sound files", 2, 450, 30, -1, flags);
    // The columns ask for 30 + 450 = 480 pixels and are stretched to fill the table, which is 515
    // wide.
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    addAndMakeVisible(m_Table);

    // These three get empty bounds because their place depends on the page's height; resized()
    // sets it at the end of the constructor.
    PlaceButton(*this, m_Add, {}, text("BUTTON_ADD_FOLDER"), this);
    PlaceButton(*this, m_Remove, {}, text("BUTTON_REMOVE_FOLDER"), this);
    PlaceButton(*this, m_CopyDestination, {}, text("BUTTON_COPY_DESTINATION"), this);
    m_Remove.setEnabled(false);
    m_CopyDestination.setEnabled(false);
    resized();
}

SPrefsFolders::~SPrefsFolders() = default;

void SPrefsFolders::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{210, 545, 29}, {140, 555, 154}});
}

void SPrefsFolders::resized()
{
    const int height = getHeight();
    // The table starts at 197 and leaves 50 pixels below it for the buttons, hence 247. A page 465
    // high gives it 218 pixels; one lower than 247 gives it none instead of a negative height.
    m_Table.setBounds(30, 197, 515, juce::jmax(0, height - 247));
    m_Add.setBounds(20, height - 40, 120, 25);
    m_Remove.setBounds(160, height - 40, 120, 25);
    m_CopyDestination.setBounds(355, height - 40, 200, 25);
}

void SPrefsFolders::PanelDisplayed()
{
    m_CommonFolder = SLocation::Get()->GetFolder(eCommonFolder);
    m_Path.setText(juce::String(m_CommonFolder.GetNativePath()), juce::dontSendNotification);
    resized();
    RefreshFolderTable();
}

void SPrefsFolders::PanelHidden()
{
    // The dialog may report one hiding several times, and a visit without additions or removals
    // needs no rebuild.
    if (!m_bLocationsChanged)
        return;
    // Cleared before the rebuild is queued, so a repeated call queues no second one. The queued
    // function captures nothing of the page and does not depend on it still being there.
    m_bLocationsChanged = false;
    // Right after the hiding, not inside it: the rebuild keeps the events running (its progress),
    // a closing window must not be deleted under its own hierarchy callback, and the window
    // goes inside the modal manager's round, which no loop may turn.
    SModalAnswer::AfterRound([] { SLibraryMgr::Get()->BuildWorkingLibraryFile(nullptr, nullptr, nullptr); });
}

void SPrefsFolders::RefreshFolderTable()
{
    // This ends the life of every pointer and reference into m_Locations, including one got from
    // SelectedLocation.
    m_Locations.clear();
    SLibraryMgr::Get()->GetSupportLocations(false, m_Locations);
    m_Table.updateContent();
    // With an unchanged number of rows the paths may still differ, so the rows are drawn again in
    // any case.
    m_Table.repaint();
}

const SLocationInfo* SPrefsFolders::SelectedLocation() const
{
    // The table gives -1 when nothing is selected. The pointer returned is good only until the
    // next RefreshFolderTable.
    const int row = m_Table.getSelectedRow();
    return row >= 0 && row < static_cast<int>(m_Locations.size()) ? &m_Locations[static_cast<size_t>(row)] : nullptr;
}

void SPrefsFolders::buttonClicked(juce::Button* button)
{
    if (button == &m_Browse)
        m_CommonFolder.ShowLocation();
    else if (button == &m_Add)
        OnAddClicked();
    else if (button == &m_Remove)
        OnRemoveClicked();
    else if (button == &m_CopyDestination)
        OnSetCopyDestinationClicked();
}

void SPrefsFolders::OnAddClicked()
{
    SFileChooser chooser;
    const SFileSpec folder =
        chooser.ChooseFolder(nullptr, m_Strings->GetString("TITLE_ADD_FOLDER"), SFileSpec(), true, true);
    if (!folder.IsValid())
        return;
    // The flag is set only when the manager accepts the folder; a refusal leaves the table and the
    // pending rebuild as they were.
    if (SLibraryMgr::Get()->AddSupportFolder(folder, false, nullptr, nullptr))
    {
        m_bLocationsChanged = true;
        RefreshFolderTable();
    }
}

void SPrefsFolders::OnRemoveClicked()
{
    const SLocationInfo* location = SelectedLocation();
    if (location == nullptr)
        return;
    // The location still lies in m_Locations here; after the refresh below it must not be used any
    // more.
    if (SLibraryMgr::Get()->RemoveLocation(*location, nullptr, nullptr))
    {
        m_bLocationsChanged = true;
        RefreshFolderTable();
        // The same row number may now mean another location without any change of selection being
        // reported, so the buttons are worked out anew. With row 1 of three removed, the former
        // row 2 has become row 1.
        selectedRowsChanged(m_Table.getSelectedRow());
    }
}

void SPrefsFolders::OnSetCopyDestinationClicked()
{
    const SLocationInfo* selected = SelectedLocation();
    if (selected == nullptr)
        return;
    // A copy, because RefreshFolderTable empties the vector that the pointer leads into, and the
    // folder is still needed for the message afterwards.
    SLocationInfo location = *selected;
    if (!SLibraryMgr::Get()->SetDefaultLocation(location))
        return;
    RefreshFolderTable();
    // The location just chosen is now the default, which can be neither removed nor chosen again,
    // and the refresh need not report a selection change that would disable the buttons.
    // m_bLocationsChanged stays as it is, so this change alone causes no rebuild.
    m_Remove.setEnabled(false);
    m_CopyDestination.setEnabled(false);
    const SString path(juce::String(location.GetFolder().GetNativePath()));
    SMessageDialog::Get()->ShowMessage(m_Strings->GetJuceString("SM_NEW_FILES_STORED_IN_FOLDER", path),
                                       SMessageDialog::Get()->GetStringPak().GetJuceString("BUTTON_OK"), {});
}

void SPrefsFolders::selectedRowsChanged(int row)
{
    // No valid row and the default location are treated alike: both buttons are off.
    if (row < 0 || row >= static_cast<int>(m_Locations.size()) || m_Locations[static_cast<size_t>(row)].IsDefault())
    {
        m_Remove.setEnabled(false);
        m_CopyDestination.setEnabled(false);
        return;
    }
    const SLocationInfo& location = m_Locations[static_cast<size_t>(row)];
    // The location with ID 1 cannot be removed, though it can become the copy destination if the
    // manager accepts its folder.
    m_Remove.setEnabled(location.GetLocationID() != 1);
    m_CopyDestination.setEnabled(SLibraryMgr::Get()->IsAcceptableAsDefaultFolder(location.GetFolder(), false));
}

void SPrefsFolders::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    if (row >= 0 && row < static_cast<int>(m_Locations.size()))
        m_Locations[static_cast<size_t>(row)].GetFolder().ShowLocation();
}

juce::String SPrefsFolders::getCellTooltip(int row, int column)
{
    // Only the path column has a tooltip; it gives the full path where the cell may have cut it
    // short.
    if (column != 2 || row < 0 || row >= static_cast<int>(m_Locations.size()))
        return {};
    return juce::String(m_Locations[static_cast<size_t>(row)].GetFolder().GetNativePath());
}

int SPrefsFolders::getNumRows()
{
    return static_cast<int>(m_Locations.size());
}

void SPrefsFolders::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kTableDarkRowColor);
}

void SPrefsFolders::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    // Column 1 is filled by the image component from refreshComponentForCell, so nothing is
    // painted there.
    if (column == 1 || row < 0 || row >= static_cast<int>(m_Locations.size()))
        return;
    g.setColour(selected ? kBrightTextColor : kTextColor);
    // One pixel stays free on either side, and a path too long for the cell ends in an ellipsis.
    g.drawText(juce::String(m_Locations[static_cast<size_t>(row)].GetFolder().GetNativePath()), 1, 0, width - 2,
               height, juce::Justification::centredLeft, true);
}

int SPrefsFolders::GetRowImageId(int row) const
{
    const SLocationInfo& location = m_Locations[static_cast<size_t>(row)];
    // Missing is tested first, so a default folder that does not exist shows the missing image and
    // not the default one. The row is not checked here; callers must pass a valid one.
    if (!location.GetFolder().Exists())
        return kFoldersMissingImage;
    return location.IsDefault() ? kFoldersDefaultImage : kFoldersPlainImage;
}

juce::Component* SPrefsFolders::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    if (column != 1 || row < 0 || row >= static_cast<int>(m_Locations.size()))
        return existing;
    auto* image = dynamic_cast<juce::ImageComponent*>(existing);
    // The table leaves it to this method to delete a component it does not reuse. One of another
    // type is deleted by the unique_ptr, and the null returned leaves the cell without a
    // component.
    if (existing != nullptr && image == nullptr)
    {
        std::unique_ptr<juce::Component> other(existing);
        return nullptr;
    }
    if (image == nullptr)
        image = std::make_unique<juce::ImageComponent>().release(); // the table owns its cell components
    // Set even on a reused component, because the table may hand over one that last served another
    // row, and the folder may have appeared or vanished since.
    image->setImage(SImage::GetImage(static_cast<UI_ImageEnum>(GetRowImageId(row))),
                    juce::RectanglePlacement::centred);
    // Clicks on the icon go through to the table, so that selecting and double-clicking work there
    // too.
    image->setInterceptsMouseClicks(false, false);
    return image;
}
