/*
 * Keeps a clip's timeline position, source range and envelope range in step. Each crossfade method
 * widens its clip by half the crossfade, so two clips that met end to end overlap by its full
 * length; the envelope is synced only after position and source range are set, since GetStop reads
 * both.
 */
#include "sequence/sound/SSoundClip.h"

STime SSoundClip::GetStop() const
{
    return m_Destination + m_SourceRange.GetLength();
}

void SSoundClip::SyncEnvelopeWithClip()
{
    m_Envelope.SetRange(m_Destination, GetStop());
}

void SSoundClip::SlideEarlierForCrossfadeIn(const STime& x)
{
    // A 2 s crossfade on a clip at 10 s playing source 5 s to 9 s gives position 9 s and source 4
    // s to 9 s; the stop stays at 14 s.
    const STime half = x.GetSeconds() / 2.0;
    m_Destination -= half;
    m_SourceRange = SRangeTime(m_SourceRange.GetStart() - half, m_SourceRange.GetEnd());
    SyncEnvelopeWithClip();
    m_Envelope.SetFadeIn(x);
    m_Envelope.SetCrossfade(true);
}

void SSoundClip::ExtendForCrossfadeOut(const STime& x)
{
    const STime half = x.GetSeconds() / 2.0;
    m_SourceRange = SRangeTime(m_SourceRange.GetStart(), m_SourceRange.GetStart() + m_SourceRange.GetLength() + half);
    SyncEnvelopeWithClip();
    m_Envelope.SetFadeOut(x);
    m_Envelope.SetCrossfade(true);
}

bool SSoundClip::operator==(const SSoundClip& other) const
{
    return m_Destination == other.m_Destination && m_SourceRange.GetStart() == other.m_SourceRange.GetStart()
        && m_SourceRange.GetEnd() == other.m_SourceRange.GetEnd() && m_pSourceFile == other.m_pSourceFile;
}
