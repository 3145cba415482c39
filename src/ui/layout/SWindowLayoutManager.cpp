/*
 * Keeps the main window's bounds and the split of its strips into panels, and turns them into one
 * line of decimal numbers and back. Initialize fills the record from the stored preference or,
 * failing that, from the default line; the Save methods change it, the Get methods read it, and
 * Shutdown writes it out. Saving has an order: the strip count first, then a strip's panel count,
 * then its panel positions, because a value for a strip or panel beyond the current counts is
 * dropped.
 */
#include "ui/layout/SWindowLayoutManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SUserPrefs.h"

namespace
{
/** A word of the line as a decimal integer: 0 when it is no number; empty when it does not fit 32 bits. */
std::optional<int> ReadNumber(const juce::String& word)
{
    const std::string text = word.toStdString();
    long long value = 0;
    const char* first = text.c_str();
    const char* last = first + text.size();
    // std::from_chars accepts a minus sign but not a plus, so "+12" has its sign skipped here and
    // reads as 12.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    // The whole word must be digits: "12px" gives 0, not 12.
    if (error != std::errc() || end != last)
        return 0;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}
} // namespace

void SWindowLayoutManager::Initialize(bool useDefaults)
{
    std::optional<juce::Rectangle<int>> area;
    if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    // Without a primary display the pointer is null, and the default layout keeps the position
    // given in its line.
    Initialize(useDefaults, area ? &*area : nullptr);
}

void SWindowLayoutManager::Initialize(bool useDefaults, const juce::Rectangle<int>* userArea)
{
    if (!useDefaults)
    {
        const juce::String stored = SUserPrefs::Get()->GetJuceWindowPositions().GetJuceString();
        if (RestoreFromLine(stored))
            return;
        // A blank preference just means nothing was stored, so it falls through to the default
        // without a log entry.
        if (stored.trim().isNotEmpty())
            SLogFile::Get()->LogDate(SString(juce::String("Window layout: the stored window positions \"") + stored.substring(0, 200) +
                                             "\" cannot be read; the default layout is used"));
    }
    // Only the default layout is centred; a restored one has returned above with its stored
    // position.
    RestoreFromLine(kDefaultLine);
    if (userArea != nullptr)
        CenterIn(*userArea);
}

void SWindowLayoutManager::Shutdown()
{
    SUserPrefs::Get()->SetJuceWindowPositions(SString(BuildLine()));
}

// Reads x, y, width, height and strip count, then for each strip its panel count, its position and
// one number per panel. "10 20 1200 800 1 2 0 400 800" gives one strip at position 0 with two
// panels, 400 and 800. On false the record is unchanged.
bool SWindowLayoutManager::RestoreFromLine(const juce::String& line)
{
    juce::StringArray words;
    words.addTokens(line, " \t\r\n", "");
    words.removeEmptyStrings();
    // The five leading numbers must exist, since they are taken below without a check.
    if (words.size() < 5)
        return false;

    // Read into a copy and take it only when the whole line fits the record, so that a line
    // from a damaged or hand-edited preference never reaches past the fixed arrays.
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(words.size()));
    for (const juce::String& word : words)
    {
        const std::optional<int> value = ReadNumber(word);
        if (!value)
            return false;
        numbers.push_back(*value);
    }

    size_t next = 0;
    const auto take = [&numbers, &next]() -> std::optional<int> {
        if (next >= numbers.size())
            return std::nullopt;
        return numbers[next++];
    };

    SWindowLayoutManager read(*this);
    read.m_iX = *take();
    read.m_iY = *take();
    read.m_iWidth = *take();
    read.m_iHeight = *take();
    const int strips = *take();
    // x and y may be negative, as on a display left of or above the primary one; sizes and counts
    // may not.
    if (read.m_iWidth < 0 || read.m_iHeight < 0 || strips < 0 || strips > static_cast<int>(kMaxStrips))
        return false;
    read.m_iStripCount = strips;
    // Clears what the copy brought along, so strips past the new count do not keep old panel
    // counts, which GetNumberWindowsInStrip would still report.
    for (Strip& strip : read.m_Strips)
        strip = Strip{0, 0, {}};

    const unsigned maxPanels[kMaxStrips] = {kMaxPanelsPerStrip, kMaxLowerStripPanels};
    for (int s = 0; s < strips; ++s)
    {
        Strip& strip = read.m_Strips[s];
        const std::optional<int> count = take();
        const std::optional<int> position = take();
        if (!count || !position || *count < 0 || *count > static_cast<int>(maxPanels[s]) || *position < 0)
            return false;
        strip.panelCount = *count;
        strip.position = *position;
        for (int p = 0; p < *count; ++p)
        {
            const std::optional<int> panel = take();
            if (!panel || *panel < 0)
                return false;
            strip.panels[p] = *panel;
        }
    }
    // Numbers left over mean the counts do not match the line, so it is refused as a whole.
    if (next != numbers.size())
        return false;
    *this = read;
    return true;
}

// Writes the numbers in the order RestoreFromLine takes them; the two must change together.
juce::String SWindowLayoutManager::BuildLine() const
{
    juce::StringArray out;
    for (int value : {m_iX, m_iY, m_iWidth, m_iHeight, m_iStripCount})
        out.add(juce::String(value));
    for (unsigned s = 0; s < kMaxStrips && static_cast<int>(s) < m_iStripCount; ++s)
    {
        const Strip& strip = m_Strips[s];
        out.add(juce::String(strip.panelCount));
        out.add(juce::String(strip.position));
        for (int p = 0; p < strip.panelCount && p < static_cast<int>(kMaxPanelsPerStrip); ++p)
            out.add(juce::String(strip.panels[p]));
    }
    return out.joinIntoString(" ");
}

// Bounds wholly inside one area stay as they are. Otherwise they move into the area they overlap
// most, or the first when they overlap none, and shrink only if too large for it. With one area of
// 1920 by 1080 at 0, 0, a 1200 by 800 window at x 1800 moves to x 720.
juce::Rectangle<int> SWindowLayoutManager::OnScreen(juce::Rectangle<int> bounds,
                                                    const juce::Array<juce::Rectangle<int>>& userAreas)
{
    if (userAreas.isEmpty())
        return bounds;
    const juce::Rectangle<int>* best = &userAreas.getReference(0);
    long long bestOverlap = -1;
    for (const juce::Rectangle<int>& area : userAreas)
    {
        if (area.contains(bounds))
            return bounds;
        const juce::Rectangle<int> overlap = area.getIntersection(bounds);
        const long long size = static_cast<long long>(overlap.getWidth()) * overlap.getHeight();
        if (size > bestOverlap && size > 0)
        {
            bestOverlap = size;
            best = &area;
        }
    }
    const juce::Rectangle<int> sized = bounds.withSize(std::min(bounds.getWidth(), best->getWidth()),
                                                       std::min(bounds.getHeight(), best->getHeight()));
    return sized.constrainedWithin(*best);
}

void SWindowLayoutManager::CenterIn(const juce::Rectangle<int>& userArea)
{
    // Half the spare room, or 0 when the window is larger than the area, so its top left corner
    // stays inside: 1920 of room and a size of 1200 give 360.
    const auto offset = [](int room, int size) {
        const int difference = room - size;
        return difference < -1 ? 0 : difference / 2;
    };
    m_iX = userArea.getX() + offset(userArea.getWidth(), m_iWidth);
    m_iY = userArea.getY() + offset(userArea.getHeight(), m_iHeight);
}

void SWindowLayoutManager::SaveMasterWindowBounds(int x, int y, int width, int height)
{
    m_iX = x;
    m_iY = y;
    m_iWidth = width;
    m_iHeight = height;
}

void SWindowLayoutManager::SaveNumberHorizontalStrips(unsigned count)
{
    m_iStripCount = static_cast<int>(std::min(count, kMaxStrips));
}

void SWindowLayoutManager::SaveNumberWindowsInStrip(unsigned strip, unsigned count)
{
    if (Strip* s = StoredStrip(strip))
        s->panelCount = static_cast<int>(std::min(count, kMaxPanelsPerStrip));
}

void SWindowLayoutManager::SaveHorizontalStripPosition(unsigned strip, unsigned position)
{
    // Capped so that a huge unsigned value does not turn negative, which RestoreFromLine would
    // refuse.
    if (Strip* s = StoredStrip(strip))
        s->position = static_cast<int>(std::min(position, static_cast<unsigned>(INT_MAX)));
}

void SWindowLayoutManager::SaveWindowPosition(unsigned panel, unsigned strip, unsigned position)
{
    Strip* s = StoredStrip(strip);
    // The cast can make a huge panel index negative and pass the first test; the second, unsigned
    // one stops it before the array is indexed.
    if (s != nullptr && static_cast<int>(panel) < s->panelCount && panel < kMaxPanelsPerStrip)
        s->panels[panel] = static_cast<int>(std::min(position, static_cast<unsigned>(INT_MAX)));
}

void SWindowLayoutManager::GetMasterWindowMinMax(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    minWidth = 1100;
    minHeight = 700;
    maxWidth = 5000;
    maxHeight = 3000;
}

// Checks only the array's limit, not the current strip count, unlike the position getters.
int SWindowLayoutManager::GetNumberWindowsInStrip(unsigned strip) const
{
    return strip < kMaxStrips ? m_Strips[strip].panelCount : 0;
}

int SWindowLayoutManager::GetHorizontalStripPosition(unsigned strip) const
{
    const Strip* s = StoredStrip(strip);
    return s != nullptr ? s->position : 0;
}

// Gives 0 for a strip or panel outside the current counts, which a caller cannot tell from a
// stored 0.
int SWindowLayoutManager::GetWindowPosition(unsigned panel, unsigned strip) const
{
    const Strip* s = StoredStrip(strip);
    if (s == nullptr || static_cast<int>(panel) >= s->panelCount || panel >= kMaxPanelsPerStrip)
        return 0;
    return s->panels[panel];
}

void SWindowLayoutManager::GetPanelMinMaxHeight(unsigned strip, int& minimum, int& maximum)
{
    minimum = strip == 0 ? 330 : 200;
    maximum = 3000;
}

// In the strips below the first, panels after the first are held to a narrow column of 85 to 100.
void SWindowLayoutManager::GetPanelMinMaxWidth(unsigned panel, unsigned strip, int& minimum, int& maximum)
{
    if (strip == 0)
    {
        minimum = panel == 0 ? 720 : 350;
        maximum = 5000;
    }
    else if (panel == 0)
    {
        minimum = 700;
        maximum = 5000;
    }
    else
    {
        minimum = 85;
        maximum = 100;
    }
}

// Null for a strip outside the array or the current strip count; the range test comes first, so
// the cast is reached only by small values.
const SWindowLayoutManager::Strip* SWindowLayoutManager::StoredStrip(unsigned strip) const
{
    return strip < kMaxStrips && static_cast<int>(strip) < m_iStripCount ? &m_Strips[strip] : nullptr;
}

SWindowLayoutManager::Strip* SWindowLayoutManager::StoredStrip(unsigned strip)
{
    return strip < kMaxStrips && static_cast<int>(strip) < m_iStripCount ? &m_Strips[strip] : nullptr;
}
