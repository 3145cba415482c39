#include "foundation/messaging/SChanges.h"

#include "foundation/messaging/SBroadcast.h"
#include "foundation/time/SRangeTime.h"

unsigned long SChanges::m_ulSuspendChanges = 0;
bool SChanges::s_bDestructionInProgress = false;

SChanges::SChanges(bool notTracked)
    : m_bNotTracked(notTracked)
{
}

SChanges::~SChanges()
{
    // A record that tracks nothing never posted a message. It may be destroyed on a worker
    // thread while the main thread's flush holds the queue lock and waits for that thread.
    SBroadcast* broadcaster = m_bNotTracked ? nullptr : SBroadcast::GetIfExists();
    if (broadcaster != nullptr)
    {
        // Besides the pending change messages, remove the owner's queued announcement. At quit
        // the queue is no longer delivered, so the many records destroyed then skip the walk.
        // A running announcement is also stopped from touching this record after its listeners return.
        if (!s_bDestructionInProgress)
            broadcaster->DeleteChangeRecord(this);
        else
            broadcaster->ForgetRecord(this);
    }
    m_bDeferred = true;
    m_Flags.m_Flags = 0;
    m_pOriginalRange.reset();
}

eBroadcastMessage SChanges::ChangeMessage() const
{
    return kMsgNone;
}

void SChanges::SetMessageID(SMessageId* id)
{
    m_pMessageId = id;
}

void SChanges::HandleChange()
{
}

std::uint32_t SChanges::GetChangeFlags() const
{
    return m_Flags.m_Flags;
}

void SChanges::Changed(unsigned long flags, bool deferred)
{
    if (IsIgnoringChanges() || m_bHandling)
        return;
    m_Flags.SetFlag((flags | kChangedBit) & 0xFFFFFFFFul, true);
    m_bDeferred = deferred;
    SBroadcast::Get()->Broadcast(kMsgSChanges, deferred, m_pMessageId, this, nullptr);
}

void SChanges::ChangeEvent()
{
    if (IsIgnoringChanges())
        return;
    m_bHandling = true;
    HandleChange();
    const eBroadcastMessage message = ChangeMessage();
    if (message != kMsgNone)
    {
        SBroadcast* broadcaster = SBroadcast::Get();
        if (m_bDeferred)
            broadcaster->Broadcast(message, m_pMessageId, this, nullptr);
        else
            broadcaster->Broadcast(message, false, m_pMessageId, this, nullptr);
    }
    else
    {
        m_Flags.m_Flags = 0;
    }
    m_bHandling = false;
}

void SChanges::HandleChangeNow()
{
    PurgePendingSChanges();
    ChangeEvent();
}

void SChanges::PurgePendingSChanges()
{
    if (m_bNotTracked || s_bDestructionInProgress)
        return;
    if (SBroadcast* broadcaster = SBroadcast::GetIfExists())
        broadcaster->DeleteSChanges(kMsgSChanges, nullptr, this);
}

bool SChanges::CacheOriginalRangeOnce(const SRangeTime& range)
{
    if (IsIgnoringChanges() || m_pOriginalRange != nullptr)
        return false;
    m_pOriginalRange = std::make_unique<SRangeTime>(range);
    return true;
}

void SChanges::CacheRange(const SRangeTime& range)
{
    if (m_pOriginalRange == nullptr)
    {
        CacheOriginalRangeOnce(range);
        return;
    }
    m_pOriginalRange->Include(range.GetStart());
    m_pOriginalRange->Include(range.GetEnd());
}

const SRangeTime* SChanges::GetOriginalRange() const
{
    return m_pOriginalRange.get();
}

void SChanges::ResetAfterAnnouncement()
{
    m_bDeferred = true;
    m_Flags.m_Flags = 0;
    m_pOriginalRange.reset();
}
