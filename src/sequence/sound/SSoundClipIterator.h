#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/time/STime.h"
#include "sequence/sound/SSoundClip.h"

class SSeqTrackEdit;

/**
    The pull interface through which the sound engine bridge reads a track's playable clips. It
    works on a private copy of the track's clip list: seek to a time, then take clips one by
    one, their destinations and stops snapped to frames of the assembly rate and their source
    starts to frames of the source file.

    When the track's list changes, OnUpdateClips copies it again and checks whether the clips
    last handed out are still there (the re-match count says how many must match): then the
    position carries over and those clips stay valid; otherwise the caller must seek again.

    OnUpdateClips, SeekPosition, GetNextClip and the destructor exclude each other under a
    recursive mutex, so a rebuild and pulls may come from two threads. OnUpdateClips reads the
    track before it takes the lock and so must run on the thread that owns the model. The play
    clip a pull gives belongs to the iterator until the next pull; the list clip points into
    the private list until the next OnUpdateClips.
*/
class SSoundClipIterator
{
public:
    /** GetNextClip's results. */
    enum eNextClip : short
    {
        eClipHandedOut = 0,
        eNoMoreClips = 1,
        eSeekNeeded = 2
    };

    SSoundClipIterator() = default;
    SSoundClipIterator(const SSoundClipIterator&) = delete;
    SSoundClipIterator& operator=(const SSoundClipIterator&) = delete;
    /** Frees the list under the lock. */
    ~SSoundClipIterator();

    /** The track to read and how many handed-out clips must match after a rebuild. Before first use; no lock. */
    void Initialize(SSeqTrackEdit* track, unsigned long rematchCount);
    /** 0 and stored for 22050 to 192000 Hz; 1 and unchanged otherwise. Before first use; no lock. */
    short SetAssemblySRate(long rate);

    /** Copies the track's clip list again; true when the caller must seek before pulling. */
    bool OnUpdateClips();
    /** Positions on the first clip that stops after t; true when one remains to be played. */
    bool SeekPosition(const STime& t);
    /**
        Hands out the next clip: listClip receives the clip of the list, playClip the snapped
        copy, sourceTime (when given) the frame-exact time the source start belongs to. Each
        pointer may be null. Returns an eNextClip.
    */
    short GetNextClip(SSoundClip** listClip, SSoundClip** playClip, STime* sourceTime);

private:
    using ClipList = std::vector<SSoundClip>;

    /** The first clip from from on whose stop lies more than 1e-5 s after t; the end when none. */
    static std::size_t SeekInVector(const STime& t, const ClipList& clips, std::size_t from);
    /** Whether the count clips of a ending at aEnd equal those of b ending at bEnd. */
    static bool SameClips(const ClipList& a, std::size_t aEnd, const ClipList& b, std::size_t bEnd, std::size_t count);

    SSeqTrackEdit* m_pTrack = nullptr;
    std::unique_ptr<ClipList> m_pClips;
    bool m_bCopiedWhileBuilding = false;
    std::size_t m_Position = 0;
    std::recursive_mutex m_Lock;
    STime m_SeekTime = 0.0;
    std::uint32_t m_uRematchCount = 0;
    std::uint32_t m_uHandedOut = 0;
    bool m_bAtEnd = false;
    bool m_bSeekNeeded = true;
    std::int32_t m_lAssemblyRate = 0;
    SSoundClip m_CurrentClip;
};
