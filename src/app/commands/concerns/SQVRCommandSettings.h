#pragma once

#include <memory>
#include <vector>

#include "app/commands/concerns/SQVRCommandConcern.h"

class SBitFlags;
class SLayerMix;
class SParamBase;
class SParticle;
class SSeqElementFile;
class SSeqElementSmart;

/**
    The small edits of one element, mix point or particle of a timeline document, each one
    undo step kept when the edit changed something, and the audition of the place just edited.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandSettings : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    void SetClipStartOnFileBlock(SSeqElementFile* element, const STime& time);
    void SetClipEndOnFileBlock(SSeqElementFile* element, const STime& time);
    /** Always one step. */
    void SetCrossfadePoint(SSeqElementFile* element, const STime& time);
    /** Always one step. */
    void SetCrossfadeLength(SSeqElementFile* element, const STime& length);
    void SetLeftFade(SElementBase* element, const STime& length);
    void SetRightFade(SElementBase* element, const STime& length);
    /** A particle of the element dragged to the element time; auditioned even while playing. */
    void SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time, const SBitFlags& keys);
    /** A particle of the element clicked; auditioned even while playing. */
    void ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys);
    /** The point moved to the time (element time); nothing for a null point or one off its track. */
    void SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time);
    void SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length);
    void SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration);
    /** The layer mix stored in the point as one step; false for a null point or one off its track. */
    bool SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber, const SLayerMix& mix,
                     bool custom);
    /** Detaches each point from its track, inside the caller's step; true when any went. */
    bool RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points);
    /** Makes the point its track's only selected one, clearing the other points of its kind first. */
    void SelectParamBase(const std::shared_ptr<SParamBase>& point, bool selected);
    /** SelectParamBase, then no element, marker or volume point stays selected. */
    void SelectMix(const std::shared_ptr<SParamBase>& point, bool selected);
    /**
        Plays the place just edited when "auto_audition" is on: from 2 s before the start and,
        from a stopped transport with an end, up to 2 s after the end. False when nothing plays.
    */
    bool AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const;
};
