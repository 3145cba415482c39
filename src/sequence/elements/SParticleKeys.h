#pragma once

#include <cstdint>

#include "JuceHeader.h"
#include "foundation/types/SBitFlags.h"

/**
    The modifier and button bits of the timeline's mouse events, which the timeline passes on
    to an element's particle operations (SlideParticle, ClickParticle). ParticleKeyFlags is the
    one table that makes them; the timeline hosts' key conversion is this table.

    On this platform Ctrl plays the part of the command key: Ctrl gives kKeyCommand (which,
    for instance, toggles an assembled cue's section lock), Alt gives kKeyOption. There is no
    separate control key beside it, so kKeyControl is never produced here. Shift with Ctrl
    gives kKeyShift | kKeyCommand | kKeyShiftControl, so the timeline's shift-and-control
    gestures stay reachable; the particle operations read only kKeyShift and kKeyCommand. The
    left button gives kKeyLeftButton unless the right button is down too. A Ctrl-click is not
    a right-click: only the right button gives kKeyRightButton.
*/
namespace SParticleKeys
{
inline constexpr std::uint32_t kKeyShift = 0x2;
inline constexpr std::uint32_t kKeyControl = 0x4;
inline constexpr std::uint32_t kKeyCommand = 0x8;
inline constexpr std::uint32_t kKeyShiftControl = 0x10;
inline constexpr std::uint32_t kKeyOption = 0x20;
inline constexpr std::uint32_t kKeyLeftButton = 0x80;
inline constexpr std::uint32_t kKeyRightButton = 0x100;

/** The modifier word of the toolkit's modifier state. */
inline SBitFlags ParticleKeyFlags(const juce::ModifierKeys& keys)
{
    std::uint32_t flags = 0;
    if (keys.isShiftDown())
        flags |= kKeyShift;
    if (keys.isCtrlDown())
        flags |= kKeyCommand;
    if (keys.isShiftDown() && keys.isCtrlDown())
        flags |= kKeyShiftControl;
    if (keys.isAltDown())
        flags |= kKeyOption;
    if (keys.isRightButtonDown())
        flags |= kKeyRightButton;
    else if (keys.isLeftButtonDown())
        flags |= kKeyLeftButton;
    return SBitFlags(flags);
}
} // namespace SParticleKeys
