#pragma once
// The toolkit component that hosts a timeline pane: scrolling inside the enclosing viewport
// and the modifier word the timeline's items read.

#include <cstdint>

#include "JuceHeader.h"
#include "foundation/types/SBitFlags.h"
#include "sequence/elements/SParticleKeys.h"

/**
    The bits of the modifier word of the timeline's mouse events. They are the bits of the
    particle operations, made by the same table (SParticleKeys::ParticleKeyFlags).
*/
inline constexpr std::uint32_t kMouseFlagShift = SParticleKeys::kKeyShift;
inline constexpr std::uint32_t kMouseFlagControl = SParticleKeys::kKeyControl;
inline constexpr std::uint32_t kMouseFlagCommand = SParticleKeys::kKeyCommand;
inline constexpr std::uint32_t kMouseFlagShiftControl = SParticleKeys::kKeyShiftControl;
inline constexpr std::uint32_t kMouseFlagAlt = SParticleKeys::kKeyOption;
inline constexpr std::uint32_t kMouseFlagLeftButton = SParticleKeys::kKeyLeftButton;
inline constexpr std::uint32_t kMouseFlagRightButton = SParticleKeys::kKeyRightButton;

class SJuceTimelineViewBase : public juce::Component
{
public:
    /** Where a host puts a position when it brings it into view; 0 or more is an offset from the left. */
    enum ePinPosition : long
    {
        kPinCenter = -1,         ///< half the host's width
        kPinRight = -2,          ///< the width − 10
        kPinIfNotInView = -3     ///< nothing when already in view, else the middle
    };

    /** Resizes the host to its pane's content; nothing here. */
    virtual void OnAdjustSize() {}
    /** Sets the enclosing viewport's view position. */
    virtual void OnScrollToPos(long x, long y);
    /** Takes the size of the pane's content (each host its own way). */
    virtual void AdjustTimelineWidthHeight(bool propagate) = 0;

    /** The enclosing viewport's view position; (0, 0) without one. */
    juce::Point<int> GetScrollPosition() const;
    /** The visible area in content coordinates; empty without a viewport. */
    juce::Rectangle<int> GetViewArea() const;
    /** Nothing without a viewport. */
    void ScrollToPosition(const juce::Point<int>& position);
    void ScrollBy(int dx, int dy);

    /**
        The modifier word of the toolkit's keys and buttons. Ctrl is the command key (8);
        Shift with Ctrl also gives 16, so the gestures of shift-and-control stay reachable.
        Alt gives 32, the left button 128 unless the right one is down, the right button 256.
        A Ctrl-click is no right-click and 4 is never given.
    */
    static SBitFlags ConvertKeyFlags(const juce::ModifierKeys& keys);

protected:
    juce::Viewport* GetViewport() const { return findParentComponentOfClass<juce::Viewport>(); }
};
