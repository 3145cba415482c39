/*
 * Rebuilds a component tree out of stock JUCE controls with the same bounds and content, which
 * gives a plain equivalent to paint beside the original. The constructor walks the source once:
 * CopyChildren() recurses through containers, CopyControl() picks the stock class, and LayOut()
 * applies the recorded bounds. It is a snapshot, so later changes of the source do not reach it.
 * The mirror owns all copies, list models and images, while the component tree and the placement
 * list hold bare pointers to the copies. PaintOnce() draws any component into a picture, and
 * PaintProbe is a one-pixel child kept in a panel's bottom right corner.
 */
#include "ControlMirror.h"

namespace bench
{
namespace
{
/** Rows of a copied list: as many as the source's, each its number as text. */
class MirrorListModel : public juce::ListBoxModel
{
public:
    // The count is taken once at copying, so the model never refers back to the source list.
    explicit MirrorListModel(int rows) : m_iRows(rows) {}
    int getNumRows() override { return m_iRows; }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll(juce::Colours::lightblue);
        g.setColour(juce::Colours::white);
        g.drawText("Row " + juce::String(row + 1), 4, 0, width - 8, height, juce::Justification::centredLeft);
    }

private:
    int m_iRows;
};

/** Cells of a copied table: the source's row count, each cell its row and column as text. */
class MirrorTableModel : public juce::TableListBoxModel
{
public:
    explicit MirrorTableModel(int rows) : m_iRows(rows) {}
    int getNumRows() override { return m_iRows; }
    void paintRowBackground(juce::Graphics& g, int row, int, int, bool selected) override
    {
        // The selection colour wins; otherwise even rows are dark grey and odd rows grey.
        g.fillAll(selected ? juce::Colours::lightblue : (row % 2 == 0 ? juce::Colours::darkgrey : juce::Colours::grey));
    }
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        g.setColour(juce::Colours::white);
        // The row is shown counting from 1 and the column by its id, so row 0 in column 3 reads
        // "1:3".
        g.drawText(juce::String(row + 1) + ":" + juce::String(column), 2, 0, width - 4, height,
                   juce::Justification::centredLeft);
    }

private:
    int m_iRows;
};

// Copies only a colour set on the source itself. One that comes from the look and feel is left
// unset, so that the copy goes on asking its own look and feel for it.
void CopyMirrorColour(const juce::Component& from, juce::Component& into, int colourId)
{
    if (from.isColourSpecified(colourId))
        into.setColour(colourId, from.findColour(colourId));
}
} // namespace

ControlMirror::ControlMirror(const juce::Component& source, juce::Colour background) : m_Background(background)
{
    // Takes the size alone, not the position: where the mirror sits is up to its owner.
    setSize(source.getWidth(), source.getHeight());
    CopyChildren(source, *this);
    LayOut();
}

ControlMirror::~ControlMirror()
{
    // The lists refer to their models: they go first.
    m_Placed.clear();
    // m_Placed, cleared just before, holds bare pointers into this list. The list models are
    // members and are still alive here.
    m_Copies.clear();
}

void ControlMirror::CopyChildren(const juce::Component& from, juce::Component& into)
{
    for (const juce::Component* child : from.getChildren())
    {
        // A hidden child is left out together with everything inside it.
        if (!child->isVisible())
            continue;
        std::unique_ptr<juce::Component> copy = CopyControl(*child);
        // A recognised control is copied whole and its children are not visited, because the stock
        // control makes its own, such as a slider's text box; visiting them would double these.
        // Anything else becomes an empty component that keeps the nesting.
        if (copy != nullptr)
            ++m_iControls;
        else
        {
            copy = std::make_unique<juce::Component>();
            CopyChildren(*child, *copy);
        }
        copy->setEnabled(child->isEnabled());
        into.addAndMakeVisible(*copy);
        // Bounds are relative to the parent, and the nesting is kept, so no conversion is needed:
        // a button at (10, 20) in a container at (100, 50) again appears at (110, 70).
        m_Placed.push_back({copy.get(), child->getBounds()});
        m_Copies.push_back(std::move(copy));
    }
}

// The order of the tests carries the logic, since dynamic_cast also accepts derived classes.
// TableListBox is a ListBox, and the drawable, toggle and hyperlink buttons are Buttons, so each
// must be tried before its base or it would be copied as the simpler kind.
std::unique_ptr<juce::Component> ControlMirror::CopyControl(const juce::Component& from)
{
    if (const auto* label = dynamic_cast<const juce::Label*>(&from))
    {
        auto copy = std::make_unique<juce::Label>(juce::String(), label->getText());
        copy->setFont(label->getFont());
        copy->setJustificationType(label->getJustificationType());
        for (int id : {juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId})
            CopyMirrorColour(from, *copy, id);
        return copy;
    }
    if (const auto* editor = dynamic_cast<const juce::TextEditor*>(&from))
    {
        auto copy = std::make_unique<juce::TextEditor>();
        copy->setMultiLine(editor->isMultiLine(), true);
        copy->setReadOnly(editor->isReadOnly());
        // False keeps the copy from sending a change message, as dontSendNotification does for the
        // controls below.
        copy->setText(editor->getText(), false);
        for (int id : {juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId,
                       juce::TextEditor::outlineColourId})
            CopyMirrorColour(from, *copy, id);
        return copy;
    }
    if (const auto* combo = dynamic_cast<const juce::ComboBox*>(&from))
    {
        auto copy = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < combo->getNumItems(); ++i)
            copy->addItem(combo->getItemText(i), combo->getItemId(i));
        // The items have to be there first, as the selection is looked up by item id.
        copy->setSelectedId(combo->getSelectedId(), juce::dontSendNotification);
        return copy;
    }
    if (const auto* slider = dynamic_cast<const juce::Slider*>(&from))
    {
        auto copy = std::make_unique<juce::Slider>(slider->getSliderStyle(), slider->getTextBoxPosition());
        // The range comes before the value, which would otherwise be clamped to the default range.
        // An interval of 0 means no steps, so the value is not rounded.
        copy->setRange(slider->getMinimum(), slider->getMaximum(), 0.0);
        copy->setValue(slider->getValue(), juce::dontSendNotification);
        return copy;
    }
    if (const auto* table = dynamic_cast<const juce::TableListBox*>(&from))
    {
        // A source without a model gives an empty table, not a failure; the list below does the
        // same.
        const int rows = table->getModel() != nullptr ? table->getModel()->getNumRows() : 0;
        auto model = std::make_unique<MirrorTableModel>(rows);
        auto copy = std::make_unique<juce::TableListBox>(juce::String(), model.get());
        juce::TableHeaderComponent& header = table->getHeader();
        // Passing true counts visible columns only. They are added in their present order and keep
        // their ids, which paintCell() prints.
        for (int i = 0; i < header.getNumColumns(true); ++i)
        {
            const int id = header.getColumnIdOfIndex(i, true);
            copy->getHeader().addColumn(header.getColumnName(id), id, header.getColumnWidth(id));
        }
        copy->setRowHeight(table->getRowHeight());
        copy->setHeaderHeight(header.getHeight());
        // The table keeps only a bare pointer to its model. Moving the unique_ptr does not move
        // the model itself, so that pointer stays good for as long as the mirror holds it.
        m_TableModels.push_back(std::move(model));
        return copy;
    }
    if (const auto* list = dynamic_cast<const juce::ListBox*>(&from))
    {
        const int rows = list->getModel() != nullptr ? list->getModel()->getNumRows() : 0;
        auto model = std::make_unique<MirrorListModel>(rows);
        auto copy = std::make_unique<juce::ListBox>(juce::String(), model.get());
        copy->setRowHeight(list->getRowHeight());
        m_Models.push_back(std::move(model));
        return copy;
    }
    if (const auto* image = dynamic_cast<const juce::ImageComponent*>(&from))
    {
        auto copy = std::make_unique<juce::ImageComponent>();
        copy->setImage(image->getImage());
        return copy;
    }
    if (const auto* drawable = dynamic_cast<const juce::DrawableButton*>(&from))
    {
        auto copy = std::make_unique<juce::DrawableButton>(drawable->getButtonText(), drawable->getStyle());
        if (const juce::Drawable* normal = drawable->getNormalImage())
        {
            // The source's drawable is duplicated, so the copy does not depend on the source
            // staying alive. A button without a normal image gets none.
            m_Images.push_back(normal->createCopy());
            copy->setImages(m_Images.back().get());
        }
        copy->setToggleState(drawable->getToggleState(), juce::dontSendNotification);
        return copy;
    }
    if (const auto* toggle = dynamic_cast<const juce::ToggleButton*>(&from))
    {
        auto copy = std::make_unique<juce::ToggleButton>(toggle->getButtonText());
        copy->setToggleState(toggle->getToggleState(), juce::dontSendNotification);
        return copy;
    }
    if (const auto* link = dynamic_cast<const juce::HyperlinkButton*>(&from))
        return std::make_unique<juce::HyperlinkButton>(link->getButtonText(), juce::URL());
    if (const auto* button = dynamic_cast<const juce::Button*>(&from))
    {
        // Catches every remaining kind of button, custom ones included: only text and toggle state
        // are carried over, and the look is that of a stock text button.
        auto copy = std::make_unique<juce::TextButton>(button->getButtonText());
        copy->setToggleState(button->getToggleState(), juce::dontSendNotification);
        return copy;
    }
    // Tells CopyChildren() to make a plain container and go on into the children.
    return nullptr;
}

void ControlMirror::LayOut()
{
    // Sets recorded bounds outright instead of adjusting the current ones, so running it again
    // gives the same layout.
    for (const Placed& placed : m_Placed)
        placed.copy->setBounds(placed.bounds);
}

void ControlMirror::paint(juce::Graphics& g)
{
    g.fillAll(m_Background);
}

void PaintOnce(juce::Component& component, juce::Image& image)
{
    juce::Graphics g(image);
    // True makes JUCE ignore the component's own alpha. The image is not cleared first, so
    // transparent parts keep what was there.
    component.paintEntireComponent(g, true);
}

PaintProbe::PaintProbe()
{
    // The probe lies over the panel, so it must take neither clicks nor keyboard focus from it.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

void PaintProbe::Attach(juce::Component& panel)
{
    panel.addAndMakeVisible(this);
    // False brings the probe to the front without giving it the focus.
    toFront(false);
    // Called by hand to place the probe at once instead of at the panel's next resize.
    parentSizeChanged();
}

void PaintProbe::Detach()
{
    // Does nothing when the probe has no parent, so a second call is harmless. The parent does not
    // own the probe, which can be attached again.
    if (juce::Component* parent = getParentComponent())
        parent->removeChildComponent(this);
}

void PaintProbe::parentSizeChanged()
{
    // Follows the corner at each resize: in a panel of 1200 x 760 the probe covers the pixel at
    // (1199, 759).
    if (juce::Component* parent = getParentComponent())
        setBounds(parent->getWidth() - 1, parent->getHeight() - 1, 1, 1);
}
} // namespace bench
