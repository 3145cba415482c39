// The modifier word of the timeline's mouse events: one row per combination of Shift, Ctrl,
// Alt and the left or right button.

#include <gtest/gtest.h>

#include "timeline/framework/SJuceTimelineViewBase.h"

namespace
{
TEST(SJuceTimelineViewBase, ConvertKeyFlagsIsOneTable)
{
    using Keys = juce::ModifierKeys;
    constexpr int S = Keys::shiftModifier, C = Keys::ctrlModifier, A = Keys::altModifier;
    constexpr int L = Keys::leftButtonModifier, R = Keys::rightButtonModifier;
    struct Row
    {
        int keys;
        std::uint32_t word;
    };
    const Row rows[] = {
        {L, 128},
        {R, 256},
        {S | L, 2 | 128},
        {S | R, 2 | 256},
        {C | L, 8 | 128},              // a Ctrl-click is a command click, not a right-click
        {C | R, 8 | 256},
        {A | L, 32 | 128},
        {A | R, 32 | 256},
        {S | C | L, 2 | 8 | 16 | 128},  // shift and control together stay reachable
        {S | C | R, 2 | 8 | 16 | 256},
        {S | A | L, 2 | 32 | 128},
        {S | A | R, 2 | 32 | 256},
        {C | A | L, 8 | 32 | 128},
        {C | A | R, 8 | 32 | 256},
        {S | C | A | L, 2 | 8 | 16 | 32 | 128},
        {S | C | A | R, 2 | 8 | 16 | 32 | 256},
        {0, 0},
        {S | C | A, 2 | 8 | 16 | 32},
        {L | R, 256},                   // both buttons: the right one
    };
    for (const Row& row : rows)
    {
        const SBitFlags word = SJuceTimelineViewBase::ConvertKeyFlags(Keys(row.keys));
        EXPECT_EQ(word.m_Flags, row.word) << "keys " << row.keys;
        EXPECT_EQ(word.m_Flags & kMouseFlagControl, 0u) << "keys " << row.keys;   // 4 is never given
        EXPECT_EQ(word.m_Flags, SParticleKeys::ParticleKeyFlags(Keys(row.keys)).m_Flags);
    }
    EXPECT_EQ(kMouseFlagShift, 2u);
    EXPECT_EQ(kMouseFlagCommand, 8u);
    EXPECT_EQ(kMouseFlagShiftControl, 16u);
    EXPECT_EQ(kMouseFlagAlt, 32u);
    EXPECT_EQ(kMouseFlagLeftButton, 128u);
    EXPECT_EQ(kMouseFlagRightButton, 256u);
}
} // namespace
