#include "mainwindow/search/SStoreTableModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/log/SLogFile.h"
#include "library/records/SCueIcon.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/**
    A picture in a cell that lets every click through to the row under it; it owns its copy and
    remembers what it was copied from, so a cell whose picture has not changed keeps its component.
*/
class StoreTableCellPicture final : public juce::Component
{
public:
    StoreTableCellPicture(const juce::Drawable* source, juce::Rectangle<float> area) : m_pSource(source), m_Area(area)
    {
        setInterceptsMouseClicks(false, false);
        if (source == nullptr)
            return;
        m_pPicture = source->createCopy();
        m_pPicture->setTransformToFit(area, juce::RectanglePlacement::centred);
        m_pPicture->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*m_pPicture);
    }

    /** True when it shows this picture placed in this area. */
    bool Shows(const juce::Drawable* source, juce::Rectangle<float> area) const
    {
        return source == m_pSource && area == m_Area;
    }

private:
    const juce::Drawable* m_pSource;
    juce::Rectangle<float> m_Area;
    std::unique_ptr<juce::Drawable> m_pPicture;
};

int StoreTableCompareText(const SString& a, const SString& b)
{
    return a.GetJuceString().compareIgnoreCase(b.GetJuceString());
}

/**
    A text's place in the order of the toolkit's compareIgnoreCase (code points compared by
    their upper-case forms, an end before any code point): the upper-case code points written
    as UTF-8, whose bytes order as the code points do, into one buffer of all the keys. The
    first sixteen bytes are kept as two numbers whose order is theirs, the first in the highest
    byte, zeros after the end, so that most comparisons compare numbers only. A text the order
    cannot read as code points (a lone surrogate, a NUL) is compared through the toolkit's own
    strings.
*/
struct StoreTableTextKey
{
    std::uint64_t prefix[2] = {0, 0};
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    /** The index of the toolkit's copy of the text, or -1 for a text read here. */
    std::int32_t other = -1;
};

/** The keys of the texts of one sort, and their comparison. */
class StoreTableTextOrder
{
public:
    /** For the texts of as many rows. */
    explicit StoreTableTextOrder(std::size_t rows)
    {
        m_Folded.reserve(rows * 24);
        for (juce::juce_wchar c = 0; c < 128; ++c)
            m_AsciiUpper[static_cast<std::size_t>(c)] = juce::CharacterFunctions::toUpperCase(c);
    }

    StoreTableTextKey KeyOf(const SString& text)
    {
        StoreTableTextKey key;
        const std::u16string_view units = text.View();
        const std::size_t start = m_Folded.size();
        for (std::size_t at = 0; at < units.size();)
        {
            juce::juce_wchar c = 0;
            if (!Next(units, at, c))
            {
                m_Folded.resize(start);
                key.other = static_cast<std::int32_t>(m_Others.size());
                m_Others.push_back(text.GetJuceString());
                return key;
            }
            Append(Upper(c));
        }
        key.offset = static_cast<std::uint32_t>(start);
        key.length = static_cast<std::uint32_t>(m_Folded.size() - start);
        for (std::size_t i = 0; i < key.length && i < 16; ++i)
            key.prefix[i / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_Folded[start + i]))
                                 << (56 - 8 * (i % 8));
        return key;
    }

    bool Less(const StoreTableTextKey& a, const StoreTableTextKey& b) const
    {
        if (a.other >= 0 || b.other >= 0)
            return Toolkit(a).compareIgnoreCase(Toolkit(b)) < 0;
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        const std::uint32_t common = std::min(a.length, b.length);
        if (common > 16)
            if (const int order = std::memcmp(m_Folded.data() + a.offset + 16, m_Folded.data() + b.offset + 16,
                                              common - 16))
                return order < 0;
        return a.length < b.length;
    }

private:
    /** The code point at the index, moved past it. False for a lone surrogate or a NUL. */
    static bool Next(std::u16string_view units, std::size_t& at, juce::juce_wchar& c)
    {
        const char16_t unit = units[at++];
        if (unit == 0)
            return false;
        if (unit < 0xd800 || unit > 0xdfff)
        {
            c = static_cast<juce::juce_wchar>(unit);
            return true;
        }
        if (unit > 0xdbff || at >= units.size() || units[at] < 0xdc00 || units[at] > 0xdfff)
            return false;
        c = static_cast<juce::juce_wchar>(0x10000 + ((unit - 0xd800) << 10) + (units[at++] - 0xdc00));
        return true;
    }
    juce::juce_wchar Upper(juce::juce_wchar c) const
    {
        return c < 128 ? m_AsciiUpper[static_cast<std::size_t>(c)] : juce::CharacterFunctions::toUpperCase(c);
    }
    /** The code point as UTF-8. */
    void Append(juce::juce_wchar c)
    {
        const auto point = static_cast<std::uint32_t>(c);
        if (point < 0x80)
            m_Folded += static_cast<char>(point);
        else if (point < 0x800)
        {
            m_Folded += static_cast<char>(0xc0 | (point >> 6));
            m_Folded += static_cast<char>(0x80 | (point & 0x3f));
        }
        else if (point < 0x10000)
        {
            m_Folded += static_cast<char>(0xe0 | (point >> 12));
            m_Folded += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
            m_Folded += static_cast<char>(0x80 | (point & 0x3f));
        }
        else
        {
            m_Folded += static_cast<char>(0xf0 | (point >> 18));
            m_Folded += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
            m_Folded += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
            m_Folded += static_cast<char>(0x80 | (point & 0x3f));
        }
    }
    juce::String Toolkit(const StoreTableTextKey& key) const
    {
        if (key.other >= 0)
            return m_Others[static_cast<std::size_t>(key.other)];
        // Upper-case forms compare alike ignoring case as the texts they came from do.
        return juce::String::fromUTF8(m_Folded.data() + key.offset, static_cast<int>(key.length));
    }

    juce::juce_wchar m_AsciiUpper[128] = {};
    std::string m_Folded;
    std::vector<juce::String> m_Others;
};

/** The less-than of a column's keys: forwards as they compare, else the other way round. */
template <typename Key>
struct StoreTableKeyLess
{
    bool operator()(const Key& a, const Key& b) const { return a < b; }
};

/**
    Sorts the rows stably by each row's key, taken once per row; rows already in order stay as
    they are (a search hands its cues over in title order).
*/
template <typename MakeKey, typename Less = StoreTableKeyLess<std::invoke_result_t<MakeKey, const SUICueInfo&>>>
void StoreTableSortByKey(SStoreTableModel::Rows& rows, bool forwards, MakeKey makeKey, Less less = Less())
{
    using Key = std::invoke_result_t<MakeKey, const SUICueInfo&>;
    struct SKeyed
    {
        Key key;
        std::uint32_t row;
    };
    std::vector<SKeyed> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed.push_back({makeKey(*rows[i]), static_cast<std::uint32_t>(i)});
    const auto byKey = [&less, forwards](const SKeyed& a, const SKeyed& b) {
        return forwards ? less(a.key, b.key) : less(b.key, a.key);
    };
    if (std::is_sorted(keyed.begin(), keyed.end(), byKey))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), byKey);
    SStoreTableModel::Rows sorted;
    sorted.reserve(rows.size());
    for (const SKeyed& entry : keyed)
        sorted.push_back(std::move(rows[entry.row]));
    rows = std::move(sorted);
}

constexpr float kStoreTableTempoLimit = 9999.0f;
constexpr long kStoreTableIntensityLimit = 9999;
} // namespace

SStoreTableModel::SStoreTableModel()
{
    if (SLogFile* log = SLogFile::Get())
        log->LogDate(SString(u"Store table model create"));
}

void SStoreTableModel::Setup(Rows* rows, juce::TableListBox* table, SStoreTableOwner* owner)
{
    m_pRows = rows;
    m_pTable = table;
    m_pOwner = owner;
}

void SStoreTableModel::AddColumns(juce::TableListBox& table)
{
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                          juce::TableHeaderComponent::sortable;
    juce::TableHeaderComponent& header = table.getHeader();
    header.addColumn("  ", kColumnIcon, 45, 30, 45, flags);
    header.addColumn("Like", kColumnFavorite, 45, 30, 45, flags);
    header.addColumn("Name", kColumnName, 138, 30, -1, flags);
    header.addColumn("Album", kColumnAlbum, 117, 30, -1, flags);
    header.addColumn("Intensity", kColumnIntensity, 58, 30, 70, flags);
    header.addColumn("Tempo", kColumnTempo, 70, 30, 90, flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
}

const SUICueInfo* SStoreTableModel::RowAt(int row) const
{
    if (m_pRows == nullptr || row < 0 || row >= static_cast<int>(m_pRows->size()))
        return nullptr;
    return (*m_pRows)[static_cast<size_t>(row)].get();
}

int SStoreTableModel::getNumRows()
{
    return m_pRows != nullptr ? static_cast<int>(m_pRows->size()) : 0;
}

void SStoreTableModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : (row % 2 != 0 ? kBackgroundColor : kTableDarkRowColor));
}

void SStoreTableModel::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const SUICueInfo* cue = RowAt(row);
    if (cue == nullptr)
        return;
    const SString* text = nullptr;
    switch (columnId)
    {
    case kColumnName: text = &cue->GetName(); break;
    case kColumnAlbum: text = &cue->GetLibraryName(); break;
    case kColumnIntensity: text = &cue->GetIntensityText(); break;
    case kColumnTempo: text = &cue->GetTempoText(); break;
    default: return;
    }
    g.setColour(selected ? kBrightTextColor : kTextColor);
    g.drawText(text->GetJuceString(), 1, 0, width - 1, height, juce::Justification::centredLeft, true);
}

juce::Component* SStoreTableModel::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    const SUICueInfo* cue = RowAt(row);
    if (cue == nullptr || (columnId != kColumnIcon && columnId != kColumnFavorite))
    {
        // The table owns what it was given; a cell that needs none any more has it deleted.
        if (cue == nullptr)
        {
            delete existing; // NOLINT: the toolkit hands the cell's component back for deletion
            return nullptr;
        }
        return existing;
    }
    const juce::Drawable* source = nullptr;
    juce::Rectangle<float> area;
    if (columnId == kColumnIcon)
    {
        const SCueIcon* icons = SCueIcon::Get();
        source = icons != nullptr ? icons->GetIcon(cue->GetIcon()) : nullptr;
        area = {0, 3, 43, 16};
    }
    else
    {
        source = SImage::GetFavoriteIcon(cue->IsFavorite());
        area = {0, 0, 35, 23};
    }
    // The table asks again for every visible cell whenever its content is updated; a cell whose
    // state has not changed keeps its picture (taking a component off the screen costs a round
    // trip to the display server).
    if (const auto* picture = dynamic_cast<const StoreTableCellPicture*>(existing);
        picture != nullptr && picture->Shows(source, area))
        return existing;
    delete existing; // NOLINT: the toolkit hands the cell's component back for deletion
    return std::make_unique<StoreTableCellPicture>(source, area).release();
}

void SStoreTableModel::cellDoubleClicked(int row, int columnId, const juce::MouseEvent&)
{
    if (m_pOwner != nullptr)
        m_pOwner->OnCellDoubleClicked(row, columnId);
}

void SStoreTableModel::sortOrderChanged(int columnId, bool forwards)
{
    const Comparator comparator = GetComparator(columnId, forwards);
    if (comparator == nullptr || m_pRows == nullptr)
        return;
    // Each row's key is taken once, not at every comparison (a search can find hundreds of
    // thousands of cues); the order is the comparator's.
    switch (columnId)
    {
    case kColumnIcon: StoreTableSortByKey(*m_pRows, forwards, [](const SUICueInfo& c) { return c.GetIcon(); }); break;
    case kColumnFavorite:
        // Favourites count 1: forwards puts them last.
        StoreTableSortByKey(*m_pRows, forwards, [](const SUICueInfo& c) { return c.IsFavorite() ? 1 : 0; });
        break;
    case kColumnIntensity:
        StoreTableSortByKey(*m_pRows, forwards, [](const SUICueInfo& c) { return c.GetIntensity(); });
        break;
    case kColumnTempo: StoreTableSortByKey(*m_pRows, forwards, [](const SUICueInfo& c) { return c.GetTempo(); }); break;
    default:
    {
        const bool byName = columnId == kColumnName;
        StoreTableTextOrder order(m_pRows->size());
        StoreTableSortByKey(
            *m_pRows, forwards,
            [&order, byName](const SUICueInfo& c) { return order.KeyOf(byName ? c.GetName() : c.GetLibraryName()); },
            [&order](const StoreTableTextKey& a, const StoreTableTextKey& b) { return order.Less(a, b); });
        break;
    }
    }
    if (m_pTable != nullptr)
        m_pTable->updateContent();
    if (m_pOwner != nullptr && m_pOwner->GetCurrentCueId() != 0)
    {
        const int row = FindItem(m_pOwner->GetCurrentCueId());
        if (row >= 0)
            SelectOnly(row);
    }
    if (m_pTable != nullptr)
        m_pTable->repaint();
}

juce::String SStoreTableModel::getCellTooltip(int row, int columnId)
{
    const SUICueInfo* cue = RowAt(row);
    if (cue == nullptr)
        return {};
    if (columnId == kColumnFavorite)
        return "Double-click to toggle Favorite on/off";
    if (columnId != kColumnIcon)
        return {};
    if (cue->IsOnline())
        return "Installed";
    if (cue->IsOwned())
        return "Missing Sound Files";
    const int icon = cue->GetIcon();
    return icon == 1 || icon == 2 ? "In Cart" : "Store";
}

void SStoreTableModel::selectedRowsChanged(int lastRow)
{
    if (m_pOwner != nullptr)
        m_pOwner->OnRowClicked(lastRow);
}

void SStoreTableModel::returnKeyPressed(int)
{
    if (m_pOwner != nullptr)
        m_pOwner->OnPlayPressed(false);
}

juce::var SStoreTableModel::getDragSourceDescription(const juce::SparseSet<int>&)
{
    // Whatever rows are dragged, what goes is the cue the panel previews.
    return m_pOwner != nullptr ? m_pOwner->GetDragDescription() : juce::var();
}

int SStoreTableModel::FindItem(long cueId) const
{
    if (m_pRows == nullptr)
        return -1;
    for (size_t i = 0; i < m_pRows->size(); ++i)
        if ((*m_pRows)[i] != nullptr && (*m_pRows)[i]->GetCueID() == cueId)
            return static_cast<int>(i);
    return -1;
}

int SStoreTableModel::FindItemWhereTempo(long tempo) const
{
    if (m_pRows == nullptr)
        return -1;
    const float wanted = static_cast<float>(tempo);
    for (size_t i = 0; i < m_pRows->size(); ++i)
        if ((*m_pRows)[i] != nullptr && (*m_pRows)[i]->GetTempo2() == wanted)
            return static_cast<int>(i);
    return -1;
}

void SStoreTableModel::RefreshList()
{
    if (m_pTable == nullptr)
        return;
    m_pTable->updateContent();
    // The header applies its sort again, which calls sortOrderChanged.
    m_pTable->getHeader().reSortTable();
    m_pTable->repaint();
}

void SStoreTableModel::SelectOnly(int row)
{
    if (m_pTable == nullptr)
        return;
    m_pTable->selectRow(row, false, true);
    m_pTable->scrollToEnsureRowIsOnscreen(row);
}

int SStoreTableModel::SelectPreviousCue()
{
    if (m_pTable == nullptr)
        return -1;
    int row = m_pTable->getSelectedRow();
    if (row > 0)
        SelectOnly(--row);
    return row;
}

int SStoreTableModel::SelectNextCue()
{
    if (m_pTable == nullptr)
        return -1;
    int row = m_pTable->getSelectedRow();
    if (row >= 0 && row < getNumRows() - 1)
        SelectOnly(++row);
    return row;
}

int SStoreTableModel::MoveCueSelectionToNextTempo(float tempo, bool faster)
{
    if (m_pRows == nullptr)
        return -1;
    int found = -1;
    float best = 0.0f;
    for (size_t i = 0; i < m_pRows->size(); ++i)
    {
        if ((*m_pRows)[i] == nullptr)
            continue;
        const float t = (*m_pRows)[i]->GetTempo2();
        const bool candidate = faster ? (t >= tempo + 1.0f && t < kStoreTableTempoLimit) : (t <= tempo - 1.0f && t > 0.0f);
        if (candidate && (found < 0 || (faster ? t < best : t > best)))
        {
            found = static_cast<int>(i);
            best = t;
        }
    }
    if (found >= 0)
        SelectOnly(found);
    return found;
}

int SStoreTableModel::MoveCueSelectionToNextIntensity(long intensity, bool more)
{
    if (m_pRows == nullptr)
        return -1;
    int found = -1;
    long best = 0;
    for (size_t i = 0; i < m_pRows->size(); ++i)
    {
        if ((*m_pRows)[i] == nullptr)
            continue;
        const long v = (*m_pRows)[i]->GetIntensity();
        const bool candidate =
            more ? (v >= intensity + 50 && v < kStoreTableIntensityLimit) : (v <= intensity - 50 && v > 0);
        if (candidate && (found < 0 || (more ? v < best : v > best)))
        {
            found = static_cast<int>(i);
            best = v;
        }
    }
    if (found >= 0)
        SelectOnly(found);
    return found;
}

SStoreTableModel::Comparator SStoreTableModel::GetComparator(int columnId, bool forwards)
{
    switch (columnId)
    {
    case kColumnIcon: return forwards ? &SortByIcon : &SortByIconReverse;
    case kColumnFavorite: return forwards ? &SortByFavorite : &SortByFavoriteReverse;
    case kColumnName: return forwards ? &SortByName : &SortByNameReverse;
    case kColumnAlbum: return forwards ? &SortByAlbum : &SortByAlbumReverse;
    case kColumnIntensity: return forwards ? &SortByIntensity : &SortByIntensityReverse;
    case kColumnTempo: return forwards ? &SortByTempo : &SortByTempoReverse;
    default: return nullptr;
    }
}

bool SStoreTableModel::SortByIcon(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return a->GetIcon() < b->GetIcon();
}

bool SStoreTableModel::SortByIconReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return b->GetIcon() < a->GetIcon();
}

bool SStoreTableModel::SortByFavorite(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return b->IsFavorite() && !a->IsFavorite();
}

bool SStoreTableModel::SortByFavoriteReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return a->IsFavorite() && !b->IsFavorite();
}

bool SStoreTableModel::SortByName(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return StoreTableCompareText(a->GetName(), b->GetName()) < 0;
}

bool SStoreTableModel::SortByNameReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return StoreTableCompareText(a->GetName(), b->GetName()) > 0;
}

bool SStoreTableModel::SortByAlbum(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return StoreTableCompareText(a->GetLibraryName(), b->GetLibraryName()) < 0;
}

bool SStoreTableModel::SortByAlbumReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return StoreTableCompareText(a->GetLibraryName(), b->GetLibraryName()) > 0;
}

bool SStoreTableModel::SortByIntensity(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return a->GetIntensity() < b->GetIntensity();
}

bool SStoreTableModel::SortByIntensityReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return b->GetIntensity() < a->GetIntensity();
}

bool SStoreTableModel::SortByTempo(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return a->GetTempo() < b->GetTempo();
}

bool SStoreTableModel::SortByTempoReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b)
{
    return a->GetTempo() > b->GetTempo();
}
