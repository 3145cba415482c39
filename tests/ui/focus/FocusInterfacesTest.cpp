/*
 * Checks how a player's request for focus reaches a listener: PlayerFocused queues a message, and
 * OnPlayerFocused gets the player once BroadcastAllWaiting runs. Player is a transport that does
 * nothing, and FocusHolder records each pointer it is handed, in order. Both tests build the
 * listener first, ask for the focus, and then deliver through the fixture's Broadcaster.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/STime.h"
#include "support/BroadcastFixture.h"
#include "ui/focus/STransportInterface.h"

namespace
{
/** A player that only is one. */
class Player final : public STransportInterface
{
public:
    explicit Player(ePlayerPanelID id = kTimelineDocument) : STransportInterface(id) {}
    void OnPlay(bool) override {}
    void OnPlayPressed(bool) override {}
    void OnStop() override {}
    void OnRewindPressed() override {}
    void OnFastForwardPressed() override {}
    void OnVolumeChanged(float) override {}
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override
    {
        playing = false;
        canPlay = false;
        time = 0.0;
    }
    float GetPlaybackVolume() override { return 1.0f; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }
};

/** Holds the player that the last delivered message 17 named, as the control bar does. */
class FocusHolder final : public SMessageListener
{
public:
    bool OnPlayerFocused(STransportInterface* player) override
    {
        // The pointers are not owned and are only compared by address, so an entry may outlive its
        // player.
        deliveries.push_back(player);
        return true;
    }
    std::vector<STransportInterface*> deliveries;
};

using FocusInterfacesTest = BroadcastFixture;

TEST_F(FocusInterfacesTest, APlayerTakesTheFocusAtTheNextDeliveryOnceHoweverOftenItAsked)
{
    FocusHolder holder;
    Player first;
    Player second(STransportInterface::kSearchPanel);
    first.PlayerFocused();
    // A repeat while the first message still waits adds no delivery: three requests in this test
    // give two entries.
    first.PlayerFocused();
    EXPECT_TRUE(holder.deliveries.empty()) << "message 17 is queued, not delivered during the call";
    second.PlayerFocused();
    Broadcaster().BroadcastAllWaiting();
    ASSERT_EQ(holder.deliveries.size(), 2u);
    EXPECT_EQ(holder.deliveries[0], &first);
    EXPECT_EQ(holder.deliveries[1], &second) << "the later player holds the focus";
    EXPECT_EQ(second.GetPanelID(), STransportInterface::kSearchPanel);
}

TEST_F(FocusInterfacesTest, APlayerAboutToGoTakesOnlyItsOwnQueuedFocusMessagesWithIt)
{
    FocusHolder holder;
    Player staying;
    {
        Player leaving;
        leaving.PlayerFocused();
        staying.PlayerFocused();
        // This has to run while leaving still exists, because its queued message names it and
        // delivery comes after the scope has destroyed it.
        leaving.DeleteFocusedMessage();
    }
    Broadcaster().BroadcastAllWaiting();
    ASSERT_EQ(holder.deliveries.size(), 1u);
    EXPECT_EQ(holder.deliveries[0], &staying);
}
} // namespace
