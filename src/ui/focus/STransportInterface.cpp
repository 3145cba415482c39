/*
 * Queues the player's focus message globally and withdraws it using the same message and
 * parameters, doing nothing when no broadcaster exists.
 */
#include "ui/focus/STransportInterface.h"

#include "foundation/messaging/SBroadcast.h"

void STransportInterface::PlayerFocused()
{
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayerFocused, static_cast<void*>(this), nullptr);
}

void STransportInterface::DeleteFocusedMessage()
{
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->DeleteGlobal(kMsgPlayerFocused, static_cast<void*>(this), nullptr);
}
