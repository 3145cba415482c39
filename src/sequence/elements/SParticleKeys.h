#pragma once

#include <cstdint>

#include "JuceHeader.h"
#include "foundation/types/SBitFlags.h"

/**
    The modifier and button bits the timeline passes to an element's particle operations
    (SlideParticle, ClickParticle). The timeline's key conversion builds them with
    ParticleKeyFlags.

    On this platform Ctrl plays the part of the command key: Ctrl gives kKeyCommand (which,
    for instance, toggles an assembled cue's section lock), Alt gives kKeyOption. There is no
    separate control key beside it, so kKeyControl and kKeyShiftControl are never produced
    here; Shift with Ctrl gives kKeyShift | kKeyCommand. A Ctrl-click is not a right-click:
    only the right button gives kKeyRightButton.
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

/** The particle bits of the toolkit's modifier state. */
inline SBitFlags ParticleKeyFlags(const juce::ModifierKeys& keys)
{
    std::uint32_t flags = 0;
    if (keys.isShiftDown())
        flags |= kKeyShift;
    if (keys.isCtrlDown())
        flags |= kKeyCommand;
    if (keys.isAltDown())
        flags |= kKeyOption;
    if (keys.isLeftButtonDown())
        flags |= kKeyLeftButton;
    if (keys.isRightButtonDown())
        flags |= kKeyRightButton;
    return SBitFlags(flags);
}
} // namespace SParticleKeys
