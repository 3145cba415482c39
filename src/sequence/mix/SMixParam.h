#pragma once

#include <cstdint>
#include <vector>

#include "assembly/blocking/SLayerMix.h"
#include "foundation/text/SString.h"
#include "sequence/automation/SParamBase.h"

class SMixTrack;
class SSeqTrack;
class SSoundFile;

/**
    A point of an element's mix track: from its start on, the cue's layers play at the gains of
    one mix, either a preset mix of the cue's blocking (by number) or a custom one the user
    edited, and over the last part of its segment (the transition) they cross-fade into the next
    point's mix. A point is only usable on a mix track whose source file gives the presets and
    the layer count.
*/
class SMixParam : public SParamBase
{
public:
    explicit SMixParam(const STime& start = 0.0);
    /** Start, selection, track, mix number, mix, custom mark and name; not the transition. */
    SMixParam(const SMixParam& other);
    SMixParam& operator=(const SMixParam&) = delete;

    /** Puts the point on the track with every gain 1.0, the name "Full Mix" and a 2 s transition; false without a track with a source file. */
    bool Initialize(SMixTrack* track);
    /** Puts the point on the track with preset mix n, the file's layer count and a 2 s transition; false without a track with a source file. */
    bool Initialize(SMixTrack* track, unsigned long mixNumber);
    /** Puts the point on the track with the other point's stored transition; false without a track with a source file. */
    bool Initialize(SMixTrack* track, const SMixParam& other);

    /** A copy initialised from this point on its track; null without a track. */
    SParamPtr MakeCopy() const override;
    /** The point's `Param` node with `MixIndex`, `CustomMix`, `TransDuration`, `Name` and `Mix`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version) override;

    /** The preset mixes of the source file's blocking; 0 without a blocking. */
    long GetMixes(std::vector<SLayerMix>& mixes) const;
    /** The track's source file; null without a track. */
    SSoundFile* GetSourceFile() const;

    /** The preset mix n, when there is one; false otherwise. */
    bool SetToMixNumber(unsigned long mixNumber);
    /**
        Takes the mix, its number (unless −1) and the custom mark; the name becomes the mix's,
        followed by "*" when custom. False when nothing changed; a change raises 0x200.
    */
    bool SetLayerInfo(const SLayerMix& mix, unsigned long mixNumber, bool custom);
    /** The stored transition when it fits into a segment that has a next point; otherwise 0. */
    STime GetTransitionDuration() const;
    /** Stores the transition, limited to the segment's length; false when that changes nothing. */
    bool SetTransitionDuration(const STime& duration);

    /**
        The gains at project time t: the point's own mix until its transition begins, then a
        linear cross-fade into the next point's mix (layers 1 to 9).
    */
    void CalcMixAtTime(const STime& t, SLayerMix& out) const;
    /**
        Writes the point's effect on one layer as volume points of the layer track: its
        segment's points are removed, and with insert the layer's gain is held from the point's
        start until its transition begins (0.01 s before, so that the ramp is the next point's).
    */
    void PropagateIntoLayer(SSeqTrack& layerTrack, unsigned long layer, bool insert) const;

    std::int32_t GetMixNumber() const { return m_lMixNumber; }
    const SLayerMix& GetMix() const { return m_Mix; }
    bool IsCustom() const { return m_bCustom; }
    const SString& GetName() const { return m_Name; }
    /** The transition as stored, whether it fits or not. */
    const STime& GetStoredTransitionDuration() const { return m_TransitionDuration; }

private:
    /** Stores the track when it has a source file. */
    bool Attach(SMixTrack* track);
    SMixTrack* GetMixTrack() const;

    std::int32_t m_lMixNumber = 0;
    SLayerMix m_Mix;
    bool m_bCustom = false;
    STime m_TransitionDuration = 0.0;
    SString m_Name;
};
