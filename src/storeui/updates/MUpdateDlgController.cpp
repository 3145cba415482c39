/*
 * Builds and lays out the content of the update window and keeps the rows its table shows. Entries
 * arrive as SUpdateInfo, are copied into Row values by SetRows or AddRows, and are read back by
 * index through the table model Items whenever the table paints a cell. The table keeps its own
 * row count, so a change in the number of rows has to be followed by updateContent. Button presses
 * leave through one handler, which the owner sets.
 */
#include "storeui/updates/MUpdateDlgController.h"

#include "foundation/text/SText.h"
#include "store/update/SUpdateInfo.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
constexpr int kUpdateRowIconSize = 16;
// The pictures of the image table a row's icon comes from.
constexpr int kUpdateImageProgram = 38;
constexpr int kUpdateImageLibrary = 41;
constexpr int kUpdateImageInformation = 42;
constexpr int kUpdateImageMusic = 43;
constexpr int kUpdateImagePackage = 44;

// Gives a null image when the picture's file does not exist, so callers test isValid before they
// scale it. The image cache keeps the decoded picture, which spares a file read on each cell
// refresh.
juce::Image UpdateRowImage(int id)
{
    const juce::File file = SImage::GetImageFile(static_cast<UI_ImageEnum>(id), false);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

// JUCE column ids must not be 0, so they start at 1.
enum EUpdateColumn
{
    kUpdateColumnIcon = 1,
    kUpdateColumnName = 2,
    kUpdateColumnStatus = 3
};
} // namespace

/** The table's rows: icon, title and status of each entry; a selection shows its description. */
class MUpdateDlgController::Items : public juce::TableListBoxModel
{
public:
    explicit Items(MUpdateDlgController& owner) : m_Owner(owner) {}

    int getNumRows() override { return m_Owner.GetRowCount(); }

    void paintRowBackground(juce::Graphics& g, int row, int, int, bool selected) override
    {
        g.fillAll(selected ? kTableSelectedColor : (row % 2 == 0 ? kTableDarkRowColor : kBackgroundColor));
    }

    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override
    {
        // The icon cell has a component of its own from refreshComponentForCell, so nothing is
        // painted for it. The range check matters because the table may ask for a row that m_Rows
        // no longer has, and GetRow does not check its index.
        if (row < 0 || row >= m_Owner.GetRowCount() || column == kUpdateColumnIcon)
            return;
        const Row& item = m_Owner.GetRow(row);
        g.setColour(selected ? kBrightTextColor : kTextColor);
        const juce::String text = column == kUpdateColumnName ? item.name : m_Owner.StatusText(item.status);
        g.drawText(text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }

    juce::Component* refreshComponentForCell(int row, int column, bool, juce::Component* existing) override
    {
        // The table owns the cell components it is given and hands back.
        std::unique_ptr<juce::Component> cell(existing);
        // Returning null here also deletes the component passed in, which the unique_ptr holds;
        // the cell is then drawn by paintCell alone.
        if (column != kUpdateColumnIcon || row < 0 || row >= m_Owner.GetRowCount())
            return nullptr;
        if (dynamic_cast<juce::ImageComponent*>(cell.get()) == nullptr)
        {
            auto image = std::make_unique<juce::ImageComponent>();
            // Clicks pass through the picture to the row, so a click on the icon selects the entry
            // too.
            image->setInterceptsMouseClicks(false, false);
            image->setImagePlacement(juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
            cell = std::move(image);
        }
        auto* image = static_cast<juce::ImageComponent*>(cell.get());
        const juce::Image picture = UpdateRowImage(ImageOfIcon(m_Owner.GetRow(row).icon));
        // A recycled cell may still show another row's icon, so the image is set even when the
        // picture is null. Only a valid picture is scaled, to 16 by 16.
        image->setImage(picture.isValid() ? picture.rescaled(kUpdateRowIconSize, kUpdateRowIconSize) : picture);
        // Ownership goes back to the table; without the release the component would be deleted on
        // return.
        return cell.release();
    }

    void selectedRowsChanged(int lastRowSelected) override
    {
        // The row is -1 when the selection is emptied, which clears the description. The false
        // keeps the text editor from sending a change message.
        m_Owner.m_Description.setText(lastRowSelected >= 0 && lastRowSelected < m_Owner.GetRowCount()
                                          ? m_Owner.GetRow(lastRowSelected).message
                                          : juce::String(),
                                      false);
    }

private:
    MUpdateDlgController& m_Owner;
};

// Keeps a reference to the string pack, which must outlive this component. m_pItems is declared
// before m_Table, so the model exists when the table is built with it.
MUpdateDlgController::MUpdateDlgController(const SStringPak& strings)
    : m_Strings(strings), m_pItems(std::make_unique<Items>(*this)), m_Table("updateList", m_pItems.get())
{
    m_Image.setImage(UpdateRowImage(kImageIcon64));
    addAndMakeVisible(m_Image);
    m_MainText.setJustificationType(juce::Justification::topLeft);
    m_MainText.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(m_MainText);
    m_Table.setOutlineThickness(1);
    m_Table.setRowHeight(22);
    auto& header = m_Table.getHeader();
    header.addColumn("", kUpdateColumnIcon, 26, 26, 26, juce::TableHeaderComponent::notResizableOrSortable);
    header.addColumn("Update", kUpdateColumnName, 330, 60);
    header.addColumn("Status", kUpdateColumnStatus, 140, 60);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    // The columns stretch to the width: only a vertical scroll bar.
    m_Table.getViewport()->setScrollBarsShown(true, false);
    addAndMakeVisible(m_Table);
    m_Description.setMultiLine(true, true);
    m_Description.setReadOnly(true);
    m_Description.setScrollbarsShown(true);
    m_Description.setColour(juce::TextEditor::backgroundColourId, kTableDarkRowColor);
    m_Description.setColour(juce::TextEditor::textColourId, kTextColor);
    addAndMakeVisible(m_Description);
    for (juce::Label* line : {&m_Task, &m_Progress, &m_Bytes})
    {
        line->setFont(juce::Font(12.0f));
        line->setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(*line);
    }
    m_Bar.setColour(juce::ProgressBar::backgroundColourId, kDarkBackgroundColor);
    m_Bar.setColour(juce::ProgressBar::foregroundColourId, kTextColor);
    m_Bar.setPercentageDisplay(false);
    addAndMakeVisible(m_Bar);
    for (juce::TextButton* button : {&m_Remove, &m_Stop, &m_UpdateNow})
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Sizing calls resized, which places the children.
    setSize(kWidth, kHeight);
}

MUpdateDlgController::~MUpdateDlgController()
{
    // Detaches the model while the rows and Items still exist, so the table cannot ask for cells
    // during the teardown.
    m_Table.setModel(nullptr);
}

void MUpdateDlgController::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The table takes up the spare height and everything below it hangs from the bottom edge. At
    // 540 by 450 the table spans y 90 to 240, the description 250 to 314, the bar 366 to 380 and
    // the buttons 410 to 435.
    m_Image.setBounds(20, 15, 64, 64);
    m_MainText.setBounds(100, 15, w - 120, 64);
    m_Table.setBounds(20, 90, w - 40, h - 300);
    m_Description.setBounds(20, h - 200, w - 40, 64);
    m_Task.setBounds(20, h - 128, w - 40, 18);
    m_Progress.setBounds(20, h - 108, w - 40, 18);
    m_Bar.setBounds(20, h - 84, w - 40, 14);
    m_Bytes.setBounds(20, h - 66, w - 40, 16);
    m_Remove.setBounds(20, h - 40, 130, 25);
    m_Stop.setBounds(w - 240, h - 40, 100, 25);
    m_UpdateNow.setBounds(w - 130, h - 40, 110, 25);
}

void MUpdateDlgController::SetProgress(double value)
{
    // The bar was built on a reference to m_dProgress and reads it by itself, so storing the value
    // is what moves it.
    m_dProgress = value;
    m_Bar.repaint();
}

// Setting the text also shows the line, so a caller that wants it hidden must call
// SetBytesShown(false) afterwards.
void MUpdateDlgController::SetBytesText(const juce::String& text)
{
    m_Bytes.setText(text, juce::dontSendNotification);
    m_Bytes.setVisible(true);
}

int MUpdateDlgController::ImageOfIcon(int icon)
{
    switch (icon)
    {
    case SUpdateInfo::eIconInformation: return kUpdateImageInformation;
    case SUpdateInfo::eIconLibrary: return kUpdateImageLibrary;
    case SUpdateInfo::eIconUpdatePackage: return kUpdateImagePackage;
    case SUpdateInfo::eIconMusic: return kUpdateImageMusic;
    default: return kUpdateImageProgram;
    }
}

// Discarded entries read the same as failed ones, and a status without a case leaves the cell
// blank.
juce::String MUpdateDlgController::StatusText(int status) const
{
    switch (status)
    {
    case SUpdateInfo::eStatusReady: return m_Strings.GetJuceString("TEXT_READY_TO_INSTALL");
    case SUpdateInfo::eStatusInstalling: return m_Strings.GetJuceString("TEXT_INSTALLING_NOW");
    case SUpdateInfo::eStatusSuccess: return m_Strings.GetJuceString("TEXT_INSTALLED_PROPERLY");
    case SUpdateInfo::eStatusFailed:
    case SUpdateInfo::eStatusDiscarded: return m_Strings.GetJuceString("TEXT_INSTALL_FAILED");
    default: return {};
    }
}

// The texts are copied, so the row does not need the entry afterwards. The node is kept only to be
// compared in FindRow and is never dereferenced here.
MUpdateDlgController::Row MUpdateDlgController::MakeRow(const SUpdateInfo& entry) const
{
    Row row;
    row.node = entry.GetDefaultNode();
    row.name = entry.GetMessageTitle().GetJuceString();
    row.message = entry.GetMessage().GetJuceString();
    row.icon = entry.GetIcon();
    row.status = entry.GetUpdateStatus();
    return row;
}

void MUpdateDlgController::SetRows(const std::vector<SUpdateInfo>& entries)
{
    m_Rows.clear();
    AddRows(entries);
}

// An entry already shown gets its new status but keeps its place and texts. With rows for nodes A
// and B, adding B and C updates row 1 and appends C as row 2. An entry with a null node matches
// nothing and is appended each time.
void MUpdateDlgController::AddRows(const std::vector<SUpdateInfo>& entries)
{
    for (const SUpdateInfo& entry : entries)
    {
        const int row = FindRow(entry);
        if (row < 0)
            m_Rows.push_back(MakeRow(entry));
        else
            m_Rows[static_cast<size_t>(row)].status = entry.GetUpdateStatus();
    }
    // updateContent picks up a new row count; the repaint covers rows whose status alone changed.
    m_Table.updateContent();
    m_Table.repaint();
}

void MUpdateDlgController::ClearRows()
{
    m_Rows.clear();
    m_Table.updateContent();
    m_Table.repaint();
    m_Description.clear();
}

int MUpdateDlgController::FindRow(const SUpdateInfo& entry) const
{
    const void* node = entry.GetDefaultNode();
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (node != nullptr && m_Rows[i].node == node)
            return static_cast<int>(i);
    return -1;
}

void MUpdateDlgController::SetRowStatus(int row, int status)
{
    // Ignoring a bad index lets callers pass the -1 of FindRow straight on.
    if (row < 0 || row >= GetRowCount())
        return;
    m_Rows[static_cast<size_t>(row)].status = status;
    m_Table.repaintRow(row);
}

void MUpdateDlgController::SelectRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_Table.selectRow(row);
    m_Table.scrollToEnsureRowIsOnscreen(row);
    // The table reports a selection only when it changes, so the text is set here for a row that
    // was already selected.
    m_Description.setText(GetRow(row).message, false);
}

// Searches in display order; a result of -1 can go to SelectRow, which ignores it.
int MUpdateDlgController::FirstRowWithStatus(int status) const
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].status == status)
            return static_cast<int>(i);
    return -1;
}

// Without a handler a press does nothing. The stop button reports kStop whatever its label says,
// so the window has to know which role the button has at that moment.
void MUpdateDlgController::buttonClicked(juce::Button* button)
{
    if (!m_ButtonHandler)
        return;
    if (button == &m_UpdateNow)
        m_ButtonHandler(EButton::kUpdateNow);
    else if (button == &m_Stop)
        m_ButtonHandler(EButton::kStop);
    else if (button == &m_Remove)
        m_ButtonHandler(EButton::kRemove);
}
