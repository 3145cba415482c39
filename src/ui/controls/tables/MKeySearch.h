#pragma once
// Type-ahead search for a list: letters typed within a second of each other make one search
// text, and the row chosen is the first whose key sorts at or after it without regard to case
// (the last row when every key sorts before). ListBox and TableListBox owners call KeyPressed
// from their keyPressed and select the row it answers.

#include <functional>
#include <optional>

#include "JuceHeader.h"

class MKeySearch
{
public:
    /** How long after a letter the next one still extends the search text. */
    static constexpr double kTypingWindowSeconds = 1.0;

    /**
        A key at a time in seconds of one clock. A lowercase letter extends or restarts the
        search text and answers the row to select among the keys (none when there are no rows);
        a space clears the text; every other key, and a letter typed with Ctrl or Alt, is not
        consumed (consumed stays false) and leaves the text as it is.
    */
    std::optional<int> KeyPressed(const juce::KeyPress& key, double timeSeconds, const juce::StringArray& rowKeys,
                                  bool& consumed);

    /** The row among keys for a search text, as described above; none for no keys. */
    static std::optional<int> FindRow(const juce::StringArray& rowKeys, const juce::String& search);

    const juce::String& GetSearchString() const noexcept { return m_Search; }

private:
    juce::String m_Search;
    double m_dLastLetterTime = 0.0;
};
