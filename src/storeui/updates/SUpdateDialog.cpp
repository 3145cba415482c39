/*
 * Builds the update form from fixed sample texts and places its children by the current size. The
 * form lends its details editor to the table model by reference, so selecting a row writes
 * straight into that editor. The model draws the text columns itself and gives the table a picture
 * component for the first one. The program picture waits until the form is on the screen.
 */
#include "storeui/updates/SUpdateDialog.h"

#include <memory>

#include "foundation/log/SLogFile.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
juce::Image UpdateDialogImage(int id)
{
    const juce::File file = SImage::GetImageFile(static_cast<UI_ImageEnum>(id), false);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

void PlaceUpdateLabel(juce::Component& parent, juce::Label& label, const juce::String& text, float height)
{
    label.setText(text, juce::dontSendNotification);
    if (height > 0.0f)
        label.setFont(juce::Font(height));
    parent.addAndMakeVisible(label);
}
} // namespace

int SUpdateDialogModel::ImageOfRow(int row)
{
    static const int kRowImages[SUpdateDialogModel::kRows] = {41, 42, 43, 44, 38};
    // The second remainder keeps the index in range for negative rows too: row -1 gives -1, then
    // 4, hence 38, and row 7 gives 2, hence 43.
    return kRowImages[((row % kRows) + kRows) % kRows];
}

void SUpdateDialogModel::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kTableDarkRowColor);
}

void SUpdateDialogModel::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    // This column is filled by the component from refreshComponentForCell.
    if (column == 1)
        return;
    g.setColour(selected ? kBrightTextColor : kTextColor);
    g.drawText(juce::String(column + 10 * row), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* SUpdateDialogModel::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    // The table owns the cell components it is given and hands back.
    std::unique_ptr<juce::Component> cell(existing);
    // Leaving here deletes a component handed in for another column; the table expects it either
    // returned or deleted.
    if (column != 1)
        return nullptr;
    // A null component or one of another type fails the cast and is replaced; an image component
    // is reused.
    if (dynamic_cast<juce::ImageComponent*>(cell.get()) == nullptr)
    {
        auto image = std::make_unique<juce::ImageComponent>();
        // Clicks must reach the row underneath, or a click on the picture would not select it.
        image->setInterceptsMouseClicks(false, false);
        cell = std::move(image);
    }
    static_cast<juce::ImageComponent*>(cell.get())->setImage(UpdateDialogImage(ImageOfRow(row)));
    return cell.release();
}

void SUpdateDialogModel::selectedRowsChanged(int lastRowSelected)
{
    // The row is -1 when nothing is selected; the last detail text then stays.
    if (lastRowSelected >= 0)
        m_Details.setText("Detail text for row " + juce::String(lastRowSelected), false);
}

SUpdateDialog::SUpdateDialog()
{
    addAndMakeVisible(m_Image);
    PlaceUpdateLabel(*this, m_Directions, "User directions & update info", 0.0f);
    m_Table.setOutlineThickness(1);
    auto& header = m_Table.getHeader();
    header.addColumn("Type", 1, 33, 30);
    header.addColumn("Available Updates", 2, 296, 30);
    header.addColumn("Status", 3, 116, 30);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    addAndMakeVisible(m_Table);
    m_Details.setMultiLine(true, true);
    m_Details.setReadOnly(true);
    m_Details.setScrollbarsShown(true);
    m_Details.setText("Details about update", false);
    m_Details.setColour(juce::TextEditor::backgroundColourId, kTableDarkRowColor);
    m_Details.setColour(juce::TextEditor::textColourId, kTextColor);
    addAndMakeVisible(m_Details);
    PlaceUpdateLabel(*this, m_Performing, "Performing update x of y", 12.0f);
    PlaceUpdateLabel(*this, m_Doing, "Doing something...", 12.0f);
    m_Bar.setColour(juce::ProgressBar::backgroundColourId, kDarkBackgroundColor);
    m_Bar.setColour(juce::ProgressBar::foregroundColourId, kTextColor);
    addAndMakeVisible(m_Bar);
    PlaceUpdateLabel(*this, m_Transferred, "x of y MB transferred", 12.0f);
    for (juce::TextButton* button : {&m_Cancel, &m_Ok})
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Comes last because it calls resized at once, which places the children set up above.
    setSize(kWidth, kHeight);
}

SUpdateDialog::~SUpdateDialog() = default;

void SUpdateDialog::visibilityChanged()
{
    ShowPictureOnceShowing();
}

void SUpdateDialog::parentHierarchyChanged()
{
    // A form made visible early may reach the screen only when its parent gets a window, so
    // visibilityChanged alone would miss that moment.
    ShowPictureOnceShowing();
}

void SUpdateDialog::ShowPictureOnceShowing()
{
    if (m_PictureRead || !isShowing())
        return;
    // Set whatever the read yields, so a missing file is tried only once.
    m_PictureRead = true;
    m_Image.setImage(UpdateDialogImage(kImageIcon64));
}

void SUpdateDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Image.setBounds(20, 15, 64, 64);
    m_Directions.setBounds(100, 15, w - 120, 64);
    // The table takes the height the rest leaves: at 410 it gets 160 and ends at 250, 10 above the
    // details at 260.
    m_Table.setBounds(20, 90, w - 40, h - 250);
    m_Details.setBounds(20, h - 150, w - 40, 50);
    m_Performing.setBounds(20, h - 95, 200, 16);
    m_Doing.setBounds(20, h - 70, 240, 16);
    m_Bar.setBounds(20, h - 50, 200, 16);
    m_Transferred.setBounds(20, h - 30, 200, 16);
    m_Cancel.setBounds(w - 230, h - 45, 100, 25);
    m_Ok.setBounds(w - 120, h - 45, 100, 25);
}

void SUpdateDialog::buttonClicked(juce::Button* button)
{
    SLogFile::Get()->Log(button == &m_Cancel ? "Cancel button clicked" : "Okay button clicked");
    // A modal component that neither is nor holds this form is left alone; without one the click
    // is only logged.
    if (juce::Component* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr &&
        (modal == this || modal->isParentOf(this)))
        modal->exitModalState(1);
}
