/*
 * Shows the cues of one library in a modal window and removes or copies the selected ones.
 * SetLibrary comes before ShowModal: it stores a copy of the record and has LoadSelections fill
 * m_Selections, whose indexes are the table's rows. Library, disc and cart messages run the same
 * load, so the vector can be replaced while the window is open. Removal therefore works from
 * copies of the cues, and reloads when it is done.
 */
#include "prefs/SPrefsAlbumsProperties.h"

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueIcon.h"
#include "prefs/SPrefsPageParts.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SColorMgr.h"

SPrefsAlbumsProperties::SPrefsAlbumsProperties() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    using namespace prefs_parts;
    setSize(500, 450);
    PlaceLabel(*this, m_Heading, {100, 15, 300, 16}, {});
    m_Heading.setJustificationType(juce::Justification::centredTop);
    PlaceLabel(*this, m_Caption, {20, 31, 100, 16}, "Description");
    PlaceLabel(*this, m_Description, {30, 52, 440, 72}, {}, 12.0f);
    m_Table.setModel(this);
    m_Table.setOutlineThickness(1);
    // The remove and copy buttons act on all the selected rows, though their enabled state follows
    // just the last one selected.
    m_Table.setMultipleSelectionEnabled(true);
    juce::TableHeaderComponent& header = m_Table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::sortable;
    // This column has no text of its own: refreshComponentForCell supplies its icon and paintCell
    // skips it.
    header.addColumn("  ", 1, 20, 16, -1, flags);
    header.addColumn(m_Strings->GetJuceString("LIST_SELECTION_NAME"), 2, 340, 30, -1, flags);
    header.addColumn(m_Strings->GetJuceString("LIST_COPIED_TO_DRIVE"), 3, 90, 30, -1, flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    addAndMakeVisible(m_Table);
    PlaceLabel(*this, m_Status, {}, {}, 12.0f);
    PlaceButton(*this, m_Remove, {}, "Remove Selection", this);
    PlaceButton(*this, m_Copy, {}, "Copy Selection to Drive", this);
    PlaceButton(*this, m_Done, {}, "Done", this);
    // Return is Done; Escape does not close the window.
    SetKeyButtons(&m_Done, nullptr);
    // With no row selected yet, this starts the window with Remove and Copy disabled.
    SetupItem(-1);
    resized();
}

SPrefsAlbumsProperties::~SPrefsAlbumsProperties() = default;

void SPrefsAlbumsProperties::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{100, 480, 45}});
}

void SPrefsAlbumsProperties::resized()
{
    const int height = getHeight();
    // At the initial height of 450 the table is 253 high and ends at 383, leaving room for the
    // status line at 390 and the buttons at 410.
    m_Table.setBounds(30, 130, 440, juce::jmax(0, height - 197));
    m_Status.setBounds(30, height - 60, 400, 12);
    m_Remove.setBounds(20, height - 40, 150, 25);
    m_Copy.setBounds(195, height - 40, 150, 25);
    m_Done.setBounds(380, height - 40, 100, 25);
}

void SPrefsAlbumsProperties::SetLibrary(const SLibraryInfo& library)
{
    // The window keeps its own record, so a reload of the caller's list does not disturb it.
    m_Library = library;
    m_Heading.setText(library.GetLibraryName().GetJuceString(), juce::dontSendNotification);
    m_Description.setText(library.GetDescription().GetJuceString(), juce::dontSendNotification);
    LoadSelections();
}

void SPrefsAlbumsProperties::LoadSelections()
{
    m_Selections.clear();
    // The status text below reads the cached local count, so the cache is renewed first.
    m_Library.RecacheNumCuesLocal();
    m_Library.GetCues(m_Selections);
    m_Status.setText(m_Strings->GetJuceString("TEXT_SELECTIONS_COPIED", SString(juce::String(m_Library.GetNumCues())),
                                              SString(juce::String(m_Library.GetCachedNumCuesLocal()))),
                     juce::dontSendNotification);
    m_Table.updateContent();
    m_Table.repaint();
    // The same row may now hold another cue, or none, so the buttons are worked out again from the
    // new list.
    SetupItem(m_Table.getLastRowSelected());
}

void SPrefsAlbumsProperties::ShowModal(juce::Component* parent, const juce::String& title)
{
    resized();
    SCrossPlatformDlg::RunModal(*this, title, parent);
}

void SPrefsAlbumsProperties::SetupItem(int row)
{
    // No selection arrives as -1, and a reload may have left the row beyond the end; both disable
    // the two buttons.
    if (row < 0 || row >= static_cast<int>(m_Selections.size()))
    {
        m_Remove.setEnabled(false);
        m_Copy.setEnabled(false);
    }
    else
    {
        const SCueInfo& cue = m_Selections[static_cast<size_t>(row)];
        // An online cue can only be removed. One that is not online can be copied, and can be
        // removed as well if it is a single.
        m_Remove.setEnabled(cue.IsOnline() || cue.IsSingle());
        m_Copy.setEnabled(!cue.IsOnline());
    }
    m_Done.setEnabled(true);
}

void SPrefsAlbumsProperties::selectedRowsChanged(int lastRowSelected)
{
    SetupItem(lastRowSelected);
}

void SPrefsAlbumsProperties::buttonClicked(juce::Button* button)
{
    if (button == &m_Remove)
        OnRemoveSelectionButton();
    else if (button == &m_Copy)
        OnCopySelectionButton();
    else if (button == &m_Done)
        EndWith(0);
}

void SPrefsAlbumsProperties::OnRemoveSelectionButton()
{
    // Copies first: a removal's own messages reload the list under the loop.
    std::vector<SCueInfo> chosen;
    const juce::SparseSet<int> rows = m_Table.getSelectedRows();
    // Selected rows are checked against the present list, since the table's selection may be older
    // than the last load.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] >= 0 && rows[i] < static_cast<int>(m_Selections.size()))
            chosen.push_back(m_Selections[static_cast<size_t>(rows[i])]);
    for (const SCueInfo& cue : chosen)
    {
        // Cues go one per call so that a failure can be pinned to its cue. If the third of five
        // fails, the first two have been processed, the third is named and the last two are not
        // tried.
        std::vector<SCueInfo> one{cue};
        if (!SLibraryMgr::Get()->RemoveCues(one, SLibSQLDatabase::eScopeAll, nullptr))
        {
            // The box names the cue at which the removal stopped.
            SMessageDialog::Get()->ShowErrorAbout("ERR_REMOVE_CUE_FILES", 0, SString(u"Lbcp"), cue.GetCueName());
            break;
        }
    }
    // This runs after a failure too, because earlier cues in the loop may already be gone.
    LoadSelections();
}

void SPrefsAlbumsProperties::OnCopySelectionButton()
{
    std::vector<SCueInfo> chosen;
    const juce::SparseSet<int> rows = m_Table.getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] >= 0 && rows[i] < static_cast<int>(m_Selections.size()))
            chosen.push_back(m_Selections[static_cast<size_t>(rows[i])]);
    // Unlike removal, all the chosen cues go in a single call, and an empty choice makes no call.
    // No reload follows here; the list changes when a message next triggers one.
    if (!chosen.empty())
        SLibraryMgr::Get()->CopyCues(chosen, nullptr, nullptr);
}

bool SPrefsAlbumsProperties::OnLibrariesChanged(const SBitFlags&)
{
    // No visibility check is needed as on the Albums page, which creates this window just for the
    // time it is shown.
    LoadSelections();
    return true;
}

bool SPrefsAlbumsProperties::OnCDMounted()
{
    LoadSelections();
    return true;
}

bool SPrefsAlbumsProperties::OnCDDismounted()
{
    LoadSelections();
    return true;
}

bool SPrefsAlbumsProperties::OnCartChanged()
{
    LoadSelections();
    return true;
}

int SPrefsAlbumsProperties::getNumRows()
{
    return static_cast<int>(m_Selections.size());
}

void SPrefsAlbumsProperties::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kDarkBackgroundColor);
}

void SPrefsAlbumsProperties::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= static_cast<int>(m_Selections.size()) || column == 1)
        return;
    const SCueInfo& cue = m_Selections[static_cast<size_t>(row)];
    g.setColour(selected ? kBrightTextColor : kTextColor);
    if (column == 2)
        g.drawText(cue.GetCueName().GetJuceString(), 1, 0, width - 1, height, juce::Justification::centredLeft, true);
    else if (column == 3)
        g.drawText(m_Strings->GetJuceString(cue.IsOnline() ? "TEXT_YES" : "TEXT_NO"), 1, 0, width - 2, height,
                   juce::Justification::centred, true);
}

juce::Component* SPrefsAlbumsProperties::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    // Text columns have no component, so whatever the table passed in goes straight back and stays
    // in its ownership.
    if (column != 1 || row < 0 || row >= static_cast<int>(m_Selections.size()))
        return existing;
    // A fresh icon each time; the one given is deleted here.
    std::unique_ptr<juce::Component> previous(existing);
    const juce::Drawable* icon = SCueIcon::Get()->GetIcon(m_Selections[static_cast<size_t>(row)].GetIcon());
    if (icon == nullptr)
        return nullptr;
    // The icon belongs to SCueIcon and a component can have only one parent, so each row needs its
    // own copy.
    std::unique_ptr<juce::Drawable> copy = icon->createCopy();
    // The icon keeps its proportions inside 16 by 23: a 32 by 32 drawing shrinks to 16 by 16, with
    // 3.5 pixels free above and below.
    copy->setTransformToFit(juce::Rectangle<float>(0.0f, 0.0f, 16.0f, 23.0f), juce::RectanglePlacement::centred);
    // Clicks must pass through to the row, or pressing on the icon would not select it.
    copy->setInterceptsMouseClicks(false, false);
    return copy.release(); // the table owns its cell components
}
