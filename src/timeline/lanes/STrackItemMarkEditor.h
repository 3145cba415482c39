#pragma once
// The track lane's marks edited with the mouse: the particles of assembled cues in the timing
// and structure strips (a section keyframe slid or clicked, a slot clicked) and the points of
// the track's volume envelope (hit, added, dragged in time and gain). The hit tests start the
// keyframe and volume-point gestures of the gestures room; the steps they run on the lane are
// here. It works on the lane's geometry and track only and keeps no state of its own: a held
// mark is the live gesture's. Every edit ends in one view-controller call. The lane owns it.

#include <memory>
#include <optional>

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SRect.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/gestures/SVolumePointDrag.h"

class SKeyframeDrag;
class SParamBase;
class SParamTrack;
class STrackItem;

class STrackItemMarkEditor
{
public:
    explicit STrackItemMarkEditor(STrackItem& lane);
    STrackItemMarkEditor(const STrackItemMarkEditor&) = delete;
    STrackItemMarkEditor& operator=(const STrackItemMarkEditor&) = delete;

    // ----- particles -----

    /** The first section mark (type 2) whose 12 x 14 keyframe box holds the point; null when none. */
    const SParticle* FindTimingParticle(SElementBase& element, const SPoint& p) const;
    /** The first slot (type 1) whose box in the structure strip holds the point; null when none. */
    const SParticle* FindStructureParticle(SElementBase& element, const SPoint& p) const;
    /** A press in the timing strip (timing) or the structure strip: select, and hold a particle under it. */
    void ProcessParticleAreaClick(const SPoint& p, const SBitFlags& flags, bool timing);
    /** A right press in either strip: the elements under it are selected, or all deselected. */
    void ProcessParticleAreaRightClick(const SPoint& p);
    /** One step of the slide of the element's keyframe; shown is the drag's time of it. */
    void MoveTimingAreaPoint(const SPoint& p, const SBitFlags& flags, STime& time, const SElementBase& element,
                             const SParticle& particle, std::optional<STime>& shown);
    /** The end of a keyframe press: a slide when it was dragged, else a click when it can be clicked. */
    void ReleaseHeldParticle(const SBitFlags& flags, const SElementPtr& element, const SParticle& particle,
                             const std::optional<STime>& shown);
    /** The keyframe drag of the lane when it is the live gesture and has taken its keyframe up, else null. */
    const SKeyframeDrag* SlidingKeyframeDrag() const;

    // ----- volume points -----

    /**
        The volume-point hit test of a press: a hit selects the point whose 16 x 16 square holds
        the point (dragging it when startTracking), a miss deselects the volume points and
        clears the gesture.
    */
    bool HitVolumePoint(const SPoint& p, const SBitFlags& flags, bool startTracking);
    /** A volume point at the pointer's time and gain; then the element under it is selected. */
    void AddVolumePoint(const SPoint& p);
    /** The gain a volume-point drag gives the row: exactly 1.0 within 6 px of unity when snapping. */
    float VolumeDragValue(long y, const SBitFlags& flags) const;
    /**
        One step of the drag of a volume point, whose shown place the drag keeps; prevX and
        nextX: the x of the point's neighbours, between which it stays.
    */
    void MoveVolumePoint(const SPoint& p, const SBitFlags& flags, STime& time, long prevX, long nextX,
                         const SParamBase& point, std::optional<SVolumePointDrag::Place>& place);
    /** The end of a volume-point press: the point set to the drag's place when that changed. */
    void ReleaseHeldVolumePoint(const std::shared_ptr<const SParamBase>& point,
                                const std::optional<SVolumePointDrag::Place>& place);
    /** The volume-point drag of the lane when it is the live gesture, else null. */
    const SVolumePointDrag* HeldVolumeDrag() const;

private:
    void SelectVolumePoint(const std::shared_ptr<const SParamBase>& held);
    void SetVolumePointNewPos(const std::shared_ptr<const SParamBase>& held, const SVolumePointDrag::Place& place);
    /** The point as the volume track holds it; null when it is gone. */
    std::shared_ptr<SParamBase> HeldVolumePoint(const std::shared_ptr<const SParamBase>& held) const;

    /** Only assembled cues with timing control on offer their particles to the mouse. */
    static bool OffersParticles(const SElementBase& element);
    /** The 16 x 16 target square of a volume point centred on (x, y). */
    static bool InVolumeSquare(long x, long y, const SPoint& p);
    static float GainOf(const SParamBase& point, const SParamTrack& volume);

    STrackItem& m_Lane;
};
