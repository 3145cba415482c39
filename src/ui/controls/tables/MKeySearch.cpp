/*
 * Builds a search text from typed letters and the time between them, then finds its row by walking
 * the row numbers in key order, so the keys may come unsorted.
 */
#include "ui/controls/tables/MKeySearch.h"

#include <algorithm>
#include <numeric>
#include <vector>

std::optional<int> MKeySearch::KeyPressed(const juce::KeyPress& key, double timeSeconds,
                                          const juce::StringArray& rowKeys, bool& consumed)
{
    consumed = false;
    const juce::juce_wchar c = key.getTextCharacter();
    if (c == ' ')
    {
        m_Search.clear();
        return std::nullopt;
    }
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown() || !juce::CharacterFunctions::isLetter(c)
        || !juce::CharacterFunctions::isLowerCase(c))
        return std::nullopt;

    // The gap counts from the latest letter, not the first: letters at 0.0, 0.9 and 1.8 seconds
    // make one text of three.
    if (m_Search.isNotEmpty() && timeSeconds - m_dLastLetterTime <= kTypingWindowSeconds)
        m_Search += juce::String::charToString(c);
    else
        m_Search = juce::String::charToString(c);
    m_dLastLetterTime = timeSeconds;
    consumed = true;
    return FindRow(rowKeys, m_Search);
}

std::optional<int> MKeySearch::FindRow(const juce::StringArray& rowKeys, const juce::String& search)
{
    if (rowKeys.isEmpty())
        return std::nullopt;
    std::vector<int> order(static_cast<size_t>(rowKeys.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorting row numbers keeps the answer in the caller's numbering. For the keys Delta, alpha,
    // Charlie the order is 1, 2, 0, so "b" gives row 2 and "z" falls through to row 0.
    std::stable_sort(order.begin(), order.end(),
                     [&rowKeys](int a, int b) { return rowKeys[a].compareIgnoreCase(rowKeys[b]) < 0; });
    for (int row : order)
        if (rowKeys[row].compareIgnoreCase(search) >= 0)
            return row;
    return order.back();
}
