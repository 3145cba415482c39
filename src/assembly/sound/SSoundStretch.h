#pragma once

#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/time/SRangeTime.h"

class SProgressBoxBase;
class SSeqTrack;

/**
    Renders a stretched and pitch-shifted copy of a sound file with SoundTouch: the source (or
    its range) is read in 0.1 s segments, passed through SoundTouch at the settings and written
    as a 16-bit stereo WAV file at the source's rate, behind a progress box. The copy is written
    under a temporary name beside the target and takes the target's name only when the whole
    range was rendered; a render that is cancelled, ends early or yields no samples leaves no
    file behind and fails.

    Configure the fields and the settings, call Stretch once, and let the object go.
*/
class SSoundStretch : public SStretchSettings
{
public:
    /** Segments read per step: 0.1 s (the float 0.1). */
    static constexpr float kSegmentLength = 0.1f;
    /** Frames taken out of SoundTouch at a time. */
    static constexpr unsigned kDrainFrames = 1024;

    SSoundStretch() = default;

    /**
        Renders source to target. False when a reference is invalid, the source cannot be read,
        the user cancelled, the range could not be read to its end, nothing was rendered or the
        copy could not be written. Quiet shows no progress; otherwise the progress box given to
        SetProgressBox, or a modal progress box of the owner window. The track is not used.
    */
    bool Stretch(const SSeqTrack* track, bool quiet, void* ownerWindow = nullptr);

    void SetSource(const SFileSpec& source) { m_Source = source; }
    const SFileSpec& GetSource() const { return m_Source; }
    void SetTarget(const SFileSpec& target) { m_Target = target; }
    const SFileSpec& GetTarget() const { return m_Target; }
    /** The part of the source to render; the empty range (start -1) is the whole file. */
    void SetRange(const SRangeTime& range) { m_Range = range; }
    const SRangeTime& GetRange() const { return m_Range; }
    /** The progress box to report to instead of a new modal box (not owned). */
    void SetProgressBox(SProgressBoxBase* progress) { m_pProgress = progress; }

private:
    SFileSpec m_Source;
    SFileSpec m_Target;
    SRangeTime m_Range{STime(-1.0), STime(-1.0)};
    SProgressBoxBase* m_pProgress = nullptr;
};
