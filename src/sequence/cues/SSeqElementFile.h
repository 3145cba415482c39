#pragma once

#include <memory>

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/elements/SElementBase.h"

/**
    The audio-file clip: a user's own audio file (or any source without a cue blocking) played
    over a length the user chooses. The beginning and ending flags say which end of the file
    is heard: the beginning alone plays from the trimmed start, the ending alone up to the
    trimmed end, neither the middle of the file. With both, a clip shorter than the file plays
    its head and its tail joined by a crossfade (auto fit), so the music starts and ends where
    the file does.

    The parts it plays are kept as one or two library blocks inside the clip (the head, and in
    auto fit the tail), rebuilt from the clip's fields on every handled change; they are never
    placed on a track themselves, except as the copies SmartRazor hands out. Main thread only.
*/
class SSeqElementFile : public SElementBase
{
public:
    static constexpr unsigned long kBeginningFlag = 0x10;
    static constexpr unsigned long kEndingFlag = 0x20;
    /** The crossfade of a new clip, and the longest one allowed. */
    static constexpr double kDefaultCrossfadeLength = 5.0;
    static constexpr double kMaxCrossfadeLength = 10.0;

    /** A clip that plays from the beginning of its file. */
    SSeqElementFile();
    ~SSeqElementFile() override;

    /**
        A clip of the file for duration: a duration under 1 s takes the whole file, and none is
        longer than the file; the crossfade sits in the middle. Null for a null file.
    */
    static std::shared_ptr<SSeqElementFile> Make(const STime& duration, SSoundFile* file);

    SElementPtr MakeCopy() const override;
    eElementType GetType() const override { return eElementFile; }
    bool CanSmartRazor() const override { return true; }
    /** Whether the clip is shorter than its file. */
    bool CanSmartExtend() const override;
    /** The parts it plays, as blocks on a new track named like the file's block track. */
    std::unique_ptr<SSeqTrackEdit> SmartRazor() override;
    /** At most MaxDuration(); a crossfade that no longer fits moves to the middle. */
    bool SetDuration(const STime& duration) override;
    bool UserMayControlQuickFades() const override { return true; }
    /** Two in auto fit, else one. */
    long GetNumSoundClips() const override;
    /** The element's node with `CrossFadeStart`, `CrossFadeLength`, `TrimStart` and `TrimEnd`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;
    void GenerateParticles() override;
    /** Rebuilds the head and tail parts from the fields. */
    void PerformElementChangedTasks() override;
    /** Clip 0 the head (faded out into the crossfade in auto fit), clip 1 the tail faded in. */
    STime GetSoundClipTimings(long index, SSoundClip& clip) const override;
    /** Clips name no blocks on their own. */
    bool AutoNameBlockAllowed() const { return false; }

    const STime& GetCrossfadeTime() const { return m_CrossfadeTime; }
    const STime& GetCrossfadeLength() const { return m_CrossfadeLength; }
    STime GetCrossfadeTimeMax() const { return GetDuration(); }
    /** The seconds trimmed from the start and from the end of the file. */
    const STime& GetClipStart() const { return m_TrimStart; }
    const STime& GetClipEnd() const { return m_TrimEnd; }
    /** The file's length less the trims of the ends that are played. */
    STime MaxDuration() const;
    /** Beginning and ending both set and the clip shorter than MaxDuration(). */
    bool DoAutoFit() const;

    /** Element time where the crossfade begins, at most the duration; shortens a crossfade that no longer fits. */
    bool SetCrossfadeTime(const STime& t);
    /** At most 10 s and at most what is left after the crossfade time. */
    bool SetCrossfadeLength(const STime& length);
    /** The start trim, at most what the end trim leaves; a clip longer than MaxDuration() is shortened. */
    bool SetClipStart(const STime& t);
    /** The end trim, the mirror image of SetClipStart. */
    bool SetClipEnd(const STime& t);
    /** Trims the start at a track time inside the clip; nothing outside it. */
    void SetClipStartFromSequenceTime(const STime& t);
    /** Trims the end at a track time inside the clip; nothing outside it. */
    void SetClipEndFromSequenceTime(const STime& t);

    /** The part played first; the only part outside auto fit. */
    const SSeqElementBlock& GetHeadPart() const { return m_Head; }
    /** The part played after the crossfade in auto fit. */
    const SSeqElementBlock& GetTailPart() const { return m_Tail; }

private:
    /** A field changed: the particles, the redraw range and a deferred content change. */
    void FieldChanged();

    STime m_CrossfadeTime = 0.0;
    STime m_CrossfadeLength = kDefaultCrossfadeLength;
    STime m_TrimStart = 0.0;
    STime m_TrimEnd = 0.0;
    SSeqElementBlock m_Head;
    SSeqElementBlock m_Tail;
};
