#pragma once
// The main window's layout in memory: the window's bounds, two horizontal strips of panels
// with each strip's vertical position and each panel's horizontal position, and the fixed
// size limits of the window, strips and panels. It is read once from the preference
// "juce_window_positions" and written back there as one line of integers at quit.

#include <optional>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

class SWindowLayoutManager
{
public:
    static constexpr unsigned kMaxStrips = 2;
    static constexpr unsigned kMaxPanelsPerStrip = 8;
    /** Panels of the lower strip that have width limits. */
    static constexpr unsigned kMaxLowerStripPanels = 2;
    /** The line used on the first start and whenever the stored one cannot be used. */
    static constexpr const char* kDefaultLine = "150 100 1100 700 2 1 0 0 2 325 0 910";

    SWindowLayoutManager() = default;

    /**
        With useDefaults false, restores from the stored preference; when that line is refused,
        and always with useDefaults true, restores from the default line and centres the window
        on the main display's user area (not moved when there is no display).
    */
    void Initialize(bool useDefaults);
    /** As Initialize, centring in the given user area instead of the main display's (null: none). */
    void Initialize(bool useDefaults, const juce::Rectangle<int>* userArea);
    /** Writes the record to the preference. */
    void Shutdown();

    /**
        Restores from a line. A line that is not exactly what the record can hold (fewer than
        five numbers, a count of numbers other than the counts it declares, more than two
        strips, more than eight panels in a strip or more than two in the lower one, a
        negative count or size, or a number out of the 32-bit range) is refused whole: false,
        and the record is left as it was.
    */
    bool RestoreFromLine(const juce::String& line);
    /** The record as the preference line. */
    juce::String BuildLine() const;
    /** Centres the window in the area; a window larger than the area goes to its edge. */
    void CenterIn(const juce::Rectangle<int>& userArea);
    /**
        Bounds that lie wholly on one of the screens' user areas: the bounds themselves when
        they do; otherwise moved (and, only where the area is smaller, made smaller) into the
        area they overlap most, or the first area when they overlap none. Unchanged when there
        is no area.
    */
    static juce::Rectangle<int> OnScreen(juce::Rectangle<int> bounds, const juce::Array<juce::Rectangle<int>>& userAreas);

    void SaveMasterWindowBounds(int x, int y, int width, int height);
    void SaveNumberHorizontalStrips(unsigned count);
    void SaveNumberWindowsInStrip(unsigned strip, unsigned count);
    void SaveHorizontalStripPosition(unsigned strip, unsigned position);
    void SaveWindowPosition(unsigned panel, unsigned strip, unsigned position);

    juce::Rectangle<int> GetMasterWindowBounds() const { return {m_iX, m_iY, m_iWidth, m_iHeight}; }
    int GetNumberHorizontalStrips() const { return m_iStripCount; }
    static void GetMasterWindowMinMax(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    /** The strip's panel count; 0 for a strip index the record has no room for. */
    int GetNumberWindowsInStrip(unsigned strip) const;
    int GetHorizontalStripPosition(unsigned strip) const;
    int GetWindowPosition(unsigned panel, unsigned strip) const;
    static void GetPanelMinMaxHeight(unsigned strip, int& minimum, int& maximum);
    static void GetPanelMinMaxWidth(unsigned panel, unsigned strip, int& minimum, int& maximum);

    void SaveUpperMiddleWidth(int width) { m_iUpperMiddleWidth = width; }
    int GetUpperMiddleWidth() const { return m_iUpperMiddleWidth; }
    void SaveUpperRightWidth(int width) { m_iUpperRightWidth = width; }
    int GetUpperRightWidth() const { return m_iUpperRightWidth; }

private:
    struct Strip
    {
        int panelCount = -1;
        int position = 0;
        int panels[kMaxPanelsPerStrip] = {};
    };

    /** The stored strip whose index is below the strip count, or null. */
    const Strip* StoredStrip(unsigned strip) const;
    Strip* StoredStrip(unsigned strip);

    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iUpperMiddleWidth = 350;
    int m_iUpperRightWidth = 350;
    int m_iStripCount = -1;
    Strip m_Strips[kMaxStrips];
};
