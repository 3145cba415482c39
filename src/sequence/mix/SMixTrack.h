#pragma once

#include <memory>

#include "sequence/automation/SParamTrackBase.h"
#include "sequence/mix/SMixParam.h"

class SSeqTrack;
class SSoundFile;

/**
    The mix automation of an assembled cue or library block: mix points in element time, each
    choosing the layer gains from its start on. The track belongs to its element (the owner)
    and takes the preset mixes and the layer count from its source file, the cue. It always
    starts with a point at 0 holding preset mix 0.
*/
class SMixTrack : public SParamTrackBase
{
public:
    /** The shortest segment a point is dragged to. */
    static constexpr double kMinSegment = 0.5;

    /** A track of the cue with a point at 0 of preset mix 0, announcing nothing. */
    explicit SMixTrack(SSoundFile* sourceFile);
    SMixTrack(const SMixTrack& other);
    SMixTrack& operator=(const SMixTrack&) = delete;

    using SParamTrackBase::AddParam;

    /** A copy of a mix point initialised for this track; false for any other kind. */
    bool AddParam(const SParamBase& point) override;
    /** The insertion; an added point's transition, and its predecessor's, are fitted to their segments again. */
    bool AddParam(const SParamPtr& point) override;
    /** The point at 0 (within 1e-5 s) never moves. */
    bool CanMoveParam(const SParamBase& point) const override;
    /** Removes the point at t, or makes one there like the point before it; false outside the element. */
    bool ToggleParam(const STime& t, bool trackRelative) override;
    /** A segment is never dragged shorter than 0.5 s. */
    bool SetParamLength(const SParamBase& point, const STime& length) override;
    /** A point of preset mix 0 at 0. */
    void AddDefaultParam() override;
    /** Keeps a point at 0: the next point moves there, or a default point is added. */
    void PostRemoveParam() override;
    /**
        After an addition, segments shorter than 0.5 s are lengthened to 0.5 s; without an
        owner element the track's handling follows. With one, an addition removes the points
        that start later than 0.5 s before the element's end, and the translated flags go to
        the element, which then writes its mix into its layer tracks.
    */
    void HandleChange() override;
    /** The automation part, then the source file. */
    void CopyInternally(const SSeqTrackBase* other) override;
    std::shared_ptr<SSeqTrackBase> MakeCopy() const override;
    /** The automation part, then the source file's `SoundFileIndex`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                   bool nested) override;

    /** A new point of preset mix n at the clamped track position of t. */
    bool AddParam(const STime& t, unsigned long mixNumber, bool trackRelative);
    /** A copy of like at the clamped track position of t; null when it cannot be added. */
    std::shared_ptr<SMixParam> CreateParam(const STime& t, const SParamBase& like, bool trackRelative);
    /** A new point of preset mix n at the clamped track position of t; null when it cannot be added. */
    std::shared_ptr<SMixParam> CreateParam(const STime& t, unsigned long mixNumber, bool trackRelative);
    /** Leaves one point at 0 with preset mix n; false when that is already all the track holds. */
    bool SetToMixNumber(unsigned long mixNumber);

    /**
        Writes the mix curve of one layer as volume points of the layer track: points that start
        later than 0.5 s before the owner element's end are removed first, then each point, in
        start order, writes its segment.
    */
    void PropagateIntoLayer(SSeqTrack& layerTrack, unsigned long layer, bool insert);

    /** The point's mix, number and custom mark (SMixParam::SetLayerInfo). */
    bool SetLayerInfo(SMixParam& point, const SLayerMix& mix, unsigned long mixNumber, bool custom);
    /** The point's transition (SMixParam::SetTransitionDuration). */
    bool SetTransitionDuration(SMixParam& point, const STime& duration);
    /** The point's preset mix (SMixParam::SetToMixNumber). */
    bool SetToMixNumber(SMixParam& point, unsigned long mixNumber);

    /** The cue whose blocking gives the preset mixes; not counted. */
    SSoundFile* GetSourceFile() const { return m_pSourceFile; }
    void SetSourceFile(SSoundFile* file) { m_pSourceFile = file; }

protected:
    /** A mix point initialised for this track; null without a source file. */
    SParamPtr NewPointToRead() override;

private:
    /** The latest start a point may keep: 0.5 s before the element's end, never before 0. */
    static STime LastPointLimit(const SElementBase& owner);

    SSoundFile* m_pSourceFile = nullptr;
};
