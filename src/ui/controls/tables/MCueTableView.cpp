/*
 * Keeps a table's column widths as text such as "1:120;2:80" and reports the end of row drags. A
 * nested listener compares the widths at press and release on the header, has the table save them
 * when they differ, and remembers whether a drag and drop was running. Setting the autosave name
 * reads the text back; without a name or preferences, nothing is saved.
 */
#include "ui/controls/tables/MCueTableView.h"

#include "foundation/prefs/SUserPrefs.h"

// Hears every press and release inside the table, on the rows and on the header.
class MCueTableView::Watch final : public juce::MouseListener
{
public:
    explicit Watch(MCueTableView& owner) : m_Owner(owner) {}

    void mouseDown(const juce::MouseEvent& e) override
    {
        // An empty text stands for a press outside the header, after which mouseUp saves nothing.
        m_sWidthsAtPress = OnHeader(e) ? m_Owner.ColumnWidthsText() : juce::String();
    }

    void mouseDrag(const juce::MouseEvent&) override
    {
        // Noted while the drag runs, because at the release the container may no longer report it
        // as active.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&m_Owner))
            if (container->isDragAndDropActive())
                m_bDragging = true;
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // Only the user's hand on the header changes what is kept: the stretching of the
        // columns to a table's width, which may be tiny while it is laid out, does not.
        if (OnHeader(e) && m_sWidthsAtPress.isNotEmpty() && m_Owner.ColumnWidthsText() != m_sWidthsAtPress)
            m_Owner.SaveColumnWidths();
        m_sWidthsAtPress.clear();
        if (m_bDragging)
        {
            m_bDragging = false;
            if (m_Owner.onDragEnded)
                m_Owner.onDragEnded(m_Owner);
        }
    }

private:
    bool OnHeader(const juce::MouseEvent& e) const
    {
        juce::Component& header = m_Owner.getHeader();
        return e.eventComponent == &header || header.isParentOf(e.eventComponent);
    }

    MCueTableView& m_Owner;
    juce::String m_sWidthsAtPress;
    bool m_bDragging = false;
};

MCueTableView::MCueTableView(const juce::String& componentName, juce::TableListBoxModel* model)
    : MTableViewSpaceKey(componentName, model), m_pWatch(std::make_unique<Watch>(*this))
{
    // True also brings the events of nested children, such as the rows and the header.
    addMouseListener(m_pWatch.get(), true);
}

MCueTableView::~MCueTableView()
{
    // Done before m_pWatch is destroyed, so that the component is not left with a dangling
    // listener.
    removeMouseListener(m_pWatch.get());
}

juce::String MCueTableView::PrefsKey(const juce::String& name)
{
    return "table_columns_" + name;
}

void MCueTableView::SetColumnsAutosaveName(const juce::String& name)
{
    // Stored even when empty, since an empty name is what stops SaveColumnWidths.
    m_sAutosaveName = name;
    if (name.isEmpty())
        return;
    if (SUserPrefs* prefs = SUserPrefs::Get())
        RestoreColumnWidths(prefs->GetStringValue(SString(PrefsKey(name))).GetJuceString());
}

juce::String MCueTableView::ColumnWidthsText() const
{
    const juce::TableHeaderComponent& header = const_cast<MCueTableView*>(this)->getHeader();
    juce::StringArray parts;
    // False counts hidden columns too, so their widths are kept as well.
    for (int i = 0; i < header.getNumColumns(false); ++i)
    {
        const int id = header.getColumnIdOfIndex(i, false);
        parts.add(juce::String(id) + ":" + juce::String(header.getColumnWidth(id)));
    }
    return parts.joinIntoString(";");
}

bool MCueTableView::RestoreColumnWidths(const juce::String& text)
{
    juce::TableHeaderComponent& header = getHeader();
    const bool stretch = header.isStretchToFitActive();
    // With stretching on, setting one width could resize other columns and disturb widths already
    // put back. The header's earlier setting returns after the loop.
    header.setStretchToFitActive(false);
    bool any = false;
    for (const juce::String& part : juce::StringArray::fromTokens(text, ";", {}))
    {
        const int id = part.upToFirstOccurrenceOf(":", false, false).getIntValue();
        const int width = part.fromFirstOccurrenceOf(":", false, false).getIntValue();
        // Missing or non-numeric text reads as 0, so a malformed part is dropped here, as is one
        // for a column that does not exist; the other parts still apply.
        if (id <= 0 || width <= 0 || header.getIndexOfColumnId(id, false) < 0)
            continue;
        header.setColumnWidth(id, width);
        any = true;
    }
    header.setStretchToFitActive(stretch);
    // A table that is not laid out yet has no width to fit the columns to.
    if (any && stretch && getVisibleContentWidth() > 0)
        header.resizeAllColumnsToFit(getVisibleContentWidth());
    return any;
}

void MCueTableView::SaveColumnWidths()
{
    if (m_sAutosaveName.isEmpty())
        return;
    if (SUserPrefs* prefs = SUserPrefs::Get())
        prefs->SetStringValue(SString(PrefsKey(m_sAutosaveName)), SString(ColumnWidthsText()));
}
