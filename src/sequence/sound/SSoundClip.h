#pragma once

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "sequence/sound/SEnvelope.h"

class SSoundFile;

/**
    One playable piece of a track: play this range of this source file at this place on the
    timeline, shaped by this envelope. Tracks build a list of them from their elements, and the
    sound engine bridge copies that list into the engine.
*/
class SSoundClip
{
public:
    SSoundClip() = default;
    SSoundClip(const SSoundClip&) = default;
    SSoundClip& operator=(const SSoundClip&) = default;
    virtual ~SSoundClip() = default;

    /** Where the clip ends on the timeline: destination + source range length. */
    STime GetStop() const;

    /** Lays the envelope over the clip: from the destination to the stop. */
    void SyncEnvelopeWithClip();

    /**
        Starts the clip x/2 earlier on the timeline and in the file, and fades it in over x as
        the second clip of a crossfade.
    */
    void SlideEarlierForCrossfadeIn(const STime& x);

    /** Plays x/2 more of the file and fades out over x as the first clip of a crossfade. */
    void ExtendForCrossfadeOut(const STime& x);

    /** Same destination, source start and source end (within 1e-5 s) and the same file; envelopes are not compared. */
    bool operator==(const SSoundClip& other) const;
    bool operator!=(const SSoundClip& other) const { return !(*this == other); }

    SEnvelope& GetEnvelope() { return m_Envelope; }
    const SEnvelope& GetEnvelope() const { return m_Envelope; }
    void SetEnvelope(const SEnvelope& envelope) { m_Envelope = envelope; }

    const STime& GetDestination() const { return m_Destination; }
    void SetDestination(const STime& destination) { m_Destination = destination; }

    /** The part of the source file that plays, in file time. */
    const SRangeTime& GetSourceRange() const { return m_SourceRange; }
    void SetSourceRange(const STime& start, const STime& end) { m_SourceRange = SRangeTime(start, end); }

    SSoundFile* GetSourceFile() const { return m_pSourceFile; }
    void SetSourceFile(SSoundFile* file) { m_pSourceFile = file; }

private:
    SEnvelope m_Envelope;
    STime m_Destination = 0.0;
    SRangeTime m_SourceRange{0.0, 0.0};
    SSoundFile* m_pSourceFile = nullptr;
};
