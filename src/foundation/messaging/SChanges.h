#pragma once

#include "foundation/types/SBitFlags.h"
#include "foundation/messaging/SBroadcastMessage.h"

#include <cstdint>
#include <memory>

class SRangeTime;

/**
 * The change record mixed into model objects (the library manager, the project document,
 * tracks, timeline elements, automation points). A change ORs its flags into the record and
 * queues message 1 for it, so many changes between two flushes cost one message. When message
 * 1 is delivered the owner handles its change (HandleChange) and announces its own message
 * (ChangeMessage: 5 for a track, 6 for the project document, 12 for the library manager) with
 * the accumulated flags; the broadcaster clears the flags when that message has been delivered.
 *
 * Change records and the suspend counter are used on the main thread only.
 */
class SChanges
{
public:
    /** The bit every change sets. */
    static constexpr std::uint32_t kChangedBit = 0x80000000u;

    /** @param notTracked true builds a record that ignores every change. */
    explicit SChanges(bool notTracked = false);
    SChanges(const SChanges&) = delete;
    SChanges& operator=(const SChanges&) = delete;

    /** Purges the record's queued messages, so the queue never holds a destroyed record. */
    virtual ~SChanges();

    /** The owner's message number; none here. */
    virtual eBroadcastMessage ChangeMessage() const;

    /** Stores the id of the document the owner belongs to. */
    virtual void SetMessageID(SMessageId* id);

    /**
     * Records a change: ORs flags and the changed bit into the record and posts message 1,
     * queued when deferred, at once otherwise. Ignored when the record is not tracked, while
     * changes are suspended and while the owner's change handler runs.
     */
    virtual void Changed(unsigned long flags, bool deferred);

    /** The owner brings itself up to date with its pending changes; nothing here. */
    virtual void HandleChange();

    /** Runs when message 1 for this record is delivered: handles the change, then announces it. */
    void ChangeEvent();

    /** Removes the record's queued change messages and runs the change event at once. */
    void HandleChangeNow();

    /** Removes the record's queued change messages; nothing once destruction is in progress. */
    void PurgePendingSChanges();

    /**
     * Stores a copy of the range the owner covered before its pending changes, once.
     * @return true when it was stored: tracking on, changes not suspended, no range cached yet.
     */
    bool CacheOriginalRangeOnce(const SRangeTime& range);

    /** As CacheOriginalRangeOnce with no range cached; otherwise widens the cached range to hold range. */
    void CacheRange(const SRangeTime& range);

    /** The cached original range, or null. */
    const SRangeTime* GetOriginalRange() const;

    /** The document the owner belongs to, or null. */
    SMessageId* GetMessageID() const { return m_pMessageId; }

    /** The accumulated change flags. */
    const SBitFlags& GetFlags() const { return m_Flags; }

    /** The accumulated change flags as one word. */
    std::uint32_t GetChangeFlags() const;

    /** Whether the owner's message is posted by its number's class (true) or at once (false). */
    bool IsDeferred() const { return m_bDeferred; }

    /** Whether the owner's change handler is running. */
    bool IsHandling() const { return m_bHandling; }

    /** Whether the record ignores every change. */
    bool IsNotTracked() const { return m_bNotTracked; }

    /**
     * Called by the broadcaster once the owner's message has been delivered: sets deferred,
     * clears the flags and drops the cached original range.
     */
    void ResetAfterAnnouncement();

    /**
     * While above 0 every record ignores changes. Bulk edits and undo snapshots raise it by one
     * before and lower it by one after. Main thread only.
     */
    static unsigned long m_ulSuspendChanges;

    /**
     * Set once, by the core services' shut-down at quit, and never cleared. From then on
     * records leave the broadcaster's queue alone when they are purged or destroyed (the
     * broadcaster's own destruction empties it), and the broadcaster delivers no more queued
     * messages, so none reaches a record destroyed after this point. Main thread.
     */
    static bool s_bDestructionInProgress;

protected:
    SBitFlags m_Flags;

private:
    bool IsIgnoringChanges() const { return m_bNotTracked || m_ulSuspendChanges > 0; }

    SMessageId* m_pMessageId = nullptr;
    bool m_bHandling = false;
    bool m_bDeferred = true;
    bool m_bNotTracked = false;
    std::unique_ptr<SRangeTime> m_pOriginalRange;
};
