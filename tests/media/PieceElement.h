#pragma once
// An audio element for the engine bridge's tests: one clip of its file with an envelope.

#include <memory>

#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundClip.h"

/** An audio element playing its file from an offset for its duration, with a clip envelope. */
class Piece : public SElementBase
{
public:
    Piece(double sourceStart, double duration, double fadeIn, double fadeOut, float level)
        : m_SourceStart(sourceStart), m_FadeIn(fadeIn), m_FadeOut(fadeOut), m_Level(level)
    {
        SetDuration(duration);
        SetLength(duration);
    }
    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<Piece>(m_SourceStart, 0.0, m_FadeIn, m_FadeOut, m_Level);
        copy->Copy(*this);
        return copy;
    }
    eElementType GetType() const override { return eElementFile; }
    long GetNumSoundClips() const override { return GetSourceFile() != nullptr ? 1 : 0; }
    STime GetSoundClipTimings(long, SSoundClip& clip) const override
    {
        clip.SetSourceFile(GetSourceFile());
        clip.SetSourceRange(m_SourceStart, m_SourceStart + GetDuration().GetSeconds());
        clip.SetDestination(0.0);
        clip.GetEnvelope().SetFadeIn(m_FadeIn);
        clip.GetEnvelope().SetFadeOut(m_FadeOut);
        if (m_Level >= 0.0f)
            clip.GetEnvelope().SetMidLevel(m_Level);
        return GetDuration();
    }

private:
    double m_SourceStart;
    double m_FadeIn;
    double m_FadeOut;
    float m_Level;
};
