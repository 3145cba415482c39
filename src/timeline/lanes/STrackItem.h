#pragma once
// The lane of one group or audio track: its elements' bodies, waveforms, particles, names and
// the track's volume envelope, drawn in three passes, and the geometry they use. The lane reads
// its track through its header. From the top, a lane holds the element area and, when the
// header says some assembled cue of the track has timing control on, the timing strip (its
// top 14 rows) and the structure strip (from 10 rows below the split down to the bottom
// margin) under it; the split offset S, the end of the element area, is kept as the value
// scale's bottom offset. Only the group lane and the audio lane are ever made.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "foundation/time/SRangeTime.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/gestures/SVolumePointDrag.h"
#include "timeline/lanes/SMoveTimes.h"
#include "timeline/lanes/STimelineElementItem.h"

class SDraw;
class SKeyframeDrag;
class SLaneDrag;
class SLanesPaneBase;
class SParamBase;
class SParamTrack;
class SSeqTrackBase;
class SSeqTrackEdit;
class SQVRViewController;
class SSnapMgr;
class SSoundFile;
class STimelineImage;

class STrackItem : public STimelineElementItem
{
    // The lane's gestures: each press's hit test starts one; each keeps its own state, does its
    // own arithmetic on the lane's geometry, draws its feedback on the lanes with their drawing
    // pieces and ends in one view-controller call.
    friend class SCarryingDrag;
    friend class SEdgeTrimDrag;
    friend class SElementMoveDrag;
    friend class SKeyframeDrag;
    friend class SMixEndDrag;
    friend class SVolumePointDrag;

public:
    /** What the lanes make of each particle type. */
    struct ParticleMeaning
    {
        SParticle::eParticleType type;
        const char* meaning;
    };
    static const ParticleMeaning kParticleMeanings[13];

    /** Rows of the timing band below the split, and of the timing strip at its top. */
    static constexpr long kTimingBand = 24;
    static constexpr long kTimingStripRows = 14;

    /** The four block-mark pictures are loaded by the first lane ever made. */
    STrackItem();
    ~STrackItem() override;

    /** The header's height; then the volume axis of 0 to 1.41 (square root of gain) with unity 1.0. */
    void Initialize() override;
    /** Unregisters the lane's snap points. */
    bool PreDestroy() override;
    /** The split offset (h − B − 24 with the timing band, else 0), the base height, the volume scale again. */
    void SetHeight(long height) override;
    void DrawBack(SDraw& draw, const SRect& clip) const override;
    void DrawMiddle(SDraw& draw, const SRect& clip) const override;
    void DrawFront(SDraw& draw, const SRect& clip) const override;
    void DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const override;
    /** With a header, the back pass fills the whole lane in the lane colour (opaque in the palette). */
    bool IsOpaque() const override;

    // ----- the mouse, in the pane's coordinates -----

    /** Refused (false) outside the lane, without a header or on a locked track, so the pane may start a rubber band. */
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnRButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnMouseMove(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnInvalidEvent(const SPoint& p, bool inside) override;
    bool AdjustCursor(const SPoint& p) override;
    /** The lane's snap points in the project's snap manager, built again. */
    void RefreshSnapPoints() override;
    /**
        Blocks of a move that left its lane, or of a drag from another window: the lane takes
        them when its track may hold them (a locked track refuses) and has the live carrying
        drag place them where they would land.
    */
    bool MoveElementsMultiTrack(const SPoint& p, const SBitFlags& flags) override;
    /** Repaints where the live carrying drag's blocks show on the lane, as the pointer leaves it. */
    void CleanUpMoveElementsMultiTrack() override;
    /** Selects the elements the rectangle meets, deselects the others. */
    void SelectElementsInRect(const SRect& rect);

    /** Pixels of the sizing zones at each edge, the dead pixel after them, and the width below which an element only moves. */
    static constexpr long kSizeZone = 4;
    static constexpr long kMinSizableWidth = 15;
    /** Particle flags: 8 a keyframe can be slid, 1 a particle can be clicked. */
    static constexpr std::uint32_t kParticleSlidable = 8;
    static constexpr std::uint32_t kParticleClickable = 1;
    /** The live gesture of the lanes pane is one of this lane's. */
    bool IsTracking() const;

    // ----- geometry, in the pane's coordinates -----

    /** Whether p.y lies in the band a drag follows. */
    bool IsInDragBand(const SPoint& p) const;
    /** The rectangle of a range in the lane, widened by dx and dy, invalidated. */
    void InvalidateRange(const SRangeTime& range, long dx, long dy) const;

    virtual bool IsPointInsideTimingPtArea(const SPoint& p) const;
    virtual bool IsPointInsideStructurePtArea(const SPoint& p) const;
    virtual SRect GetElementRect() const;
    virtual SRect GetTimingAreaRect() const;
    virtual SRect ElementRangeToMargin(const SRangeTime& range) const;
    virtual SRect TimingAreaRangeToMargin(const SRangeTime& range) const;
    virtual SRect TimingPtRangeToMargin(const STime& t) const;
    virtual SRect StructurePtRangeToMargin(long x0, long x1) const;
    /** The header says so and the split offset is above 0. */
    bool AreSubItemsShown() const;

    // ----- the volume axis: linear in the square root of the gain -----

    void SetVolumeValueScale(float low, float high);
    /** The volume scale fitted to the current rows for the stored range. */
    void ApplyVolumeValueScale() const;
    long VolumeValueToV(float gain) const;
    /** The gain of a row: held to the range, exactly 1.0 near unity. */
    float VolumeVToValue(long y) const;
    const SRangeFloat& GetVolumeRange() const noexcept { return m_VolumeRange; }
    float GetVolumeScale() const noexcept { return m_fVolumeScale; }
    float GetUnityValue() const noexcept { return m_fUnityValue; }

    // ----- the model -----

    /** After a gesture: the snap points built again (a move leaves out the points of what it moves). */
    virtual void ClearLocalData();
    /** Repaints what a change of the lane's own track or its volume track touches; true for the own track. */
    virtual bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags);
    /** Repaints every element of the track that plays the file. */
    void WaveDataLoaded(const SSoundFile* file) const;
    /** The header's track; null without a header. */
    std::shared_ptr<SSeqTrackBase> GetTrack() const;
    /** The pane's show-wave flag; true outside a lanes pane. */
    bool IsShowWave() const;
    /** The lane's owner id in the project's snap manager; 0 until it registers. */
    unsigned long GetSnapID() const noexcept { return m_ulSnapID; }

    /**
        The main window's clean-up at shut-down. The shared pictures go with the last lane that
        uses them, so nothing outlives the toolkit: nothing is left to free here.
    */
    static void StaticPurge();

    // ----- particles and volume points with the mouse -----

    /** The first section mark (type 2) whose 12 x 14 keyframe box holds the point; null when none. */
    const SParticle* FindTimingParticle(SElementBase& element, const SPoint& p) const;
    /** The first slot (type 1) whose box in the structure strip holds the point; null when none. */
    const SParticle* FindStructureParticle(SElementBase& element, const SPoint& p) const;
    /** Holds, selects and tracks the volume point whose 16 x 16 square holds the point. */
    bool IsSetupVolumePointClick(const SPoint& p, const SBitFlags& flags);
    /** A volume point at the pointer's time and gain; then the element under it is selected. */
    void AddVolumePoint(const SPoint& p);
    /** The gain a volume-point drag gives the row: exactly 1.0 within 6 px of unity when snapping. */
    float VolumeDragValue(long y, const SBitFlags& flags) const;
    /** The pixels of unity within which a dragged volume point snaps to it. */
    static constexpr long kUnitySnapPixels = 6;

protected:
    // ----- the steps of the mouse editing -----

    /** Run when a move that may leave the lane is set up; nothing here. */
    virtual void SetupMovingInfo() {}
    /** The press's hit test: it selects, and starts the gesture the press arms on the pane's drag manager. */
    virtual void ProcessMouseKeyDown(const SPoint& p, const SBitFlags& flags);
    virtual void ProcessMouseKeyDblClk(const SPoint& p, const SBitFlags& flags);
    virtual void ProcessMouseRightKeyDown(const SPoint& p, const SBitFlags& flags);
    /** The pointer the live drag asks for over the lane. */
    virtual bool AdjustMoveSizeCursor(const SPoint& p);
    virtual bool AdjustBlockAreaCursor(const SPoint& p);
    /**
        The volume-point hit test of a press: a hit holds the point (dragging it when
        startTracking), a miss deselects the volume points and clears the gesture.
    */
    virtual bool HitVolumePoint(const SPoint& p, const SBitFlags& flags, bool startTracking);
    /** Starts the gesture at the press, with the press's modifier word, on the lanes pane's drag manager; nothing outside a lanes pane. */
    void BeginDrag(std::unique_ptr<SLaneDrag> drag, const SPoint& p, const SBitFlags& flags);

    /** A plain press (startDrag) or a right press: the element under the point is selected. */
    void ProcessKey(const SPoint& p, const SBitFlags& flags, bool startDrag);
    /** A press in the timing strip (timing) or the structure strip: select, and hold a particle under it. */
    void ProcessParticleAreaClick(const SPoint& p, const SBitFlags& flags, bool timing);
    /** A right press in either strip: the elements under it are selected, or all deselected. */
    void ProcessParticleAreaRightClick(const SPoint& p);
    /** One step of the slide of the element's keyframe; shown is the drag's time of it. */
    void MoveTimingAreaPoint(const SPoint& p, const SBitFlags& flags, STime& time, const SElementBase& element,
                             const SParticle& particle, std::optional<STime>& shown);
    /**
        One step of the drag of a volume point, whose shown place the drag keeps; prevX and
        nextX: the x of the point's neighbours, between which it stays.
    */
    void MoveVolumePoint(const SPoint& p, const SBitFlags& flags, STime& time, long prevX, long nextX,
                         const SParamBase& point, std::optional<SVolumePointDrag::Place>& place);
    /** The end of a keyframe press: a slide when it was dragged, else a click when it can be clicked. */
    void ReleaseHeldParticle(const SBitFlags& flags, const SElementPtr& element, const SParticle& particle,
                             const std::optional<STime>& shown);
    /** The end of a volume-point press: the point set to the drag's place when that changed. */
    void ReleaseHeldVolumePoint(const std::shared_ptr<const SParamBase>& point,
                                const std::optional<SVolumePointDrag::Place>& place);
    void SelectVolumePoint(const std::shared_ptr<const SParamBase>& held);
    void SetVolumePointNewPos(const std::shared_ptr<const SParamBase>& held, const SVolumePointDrag::Place& place);
    /** The point as the volume track holds it; null when it is gone. */
    std::shared_ptr<SParamBase> HeldVolumePoint(const std::shared_ptr<const SParamBase>& held) const;
    void StartingSizeOrMove(const SPoint& p, const SBitFlags& flags, const SRangeTime& range, const SElementPtr& element);
    /** The element has an edge particle (type 8 left, 9 right). */
    static bool IsElementSizable(SElementBase& element, bool left);
    /** The time of the pointer, snapped within 6 px when snapping is on. */
    STime GetNewPosition(const SPoint& p, const SBitFlags& flags) const;
    /** One step of the trim of the element's left (or right) edge; shown is the drag's place of the edge. */
    void SizeElement(const SPoint& p, STime& time, const SBitFlags& flags, const SElementPtr& element, bool left,
                     std::optional<STime>& shown);

    /** The first element, in track order, whose hit rectangle holds the point (narrow ones widened by 3 px). */
    SElementPtr ElementAt(const SPoint& p, bool widen) const;
    /** The view controller of the project, through the pane or the project controller; null without one. */
    SQVRViewController* GetViewController() const;
    SSnapMgr* GetSnapMgr() const;
    SLanesPaneBase* GetLanesPaneForEdit() const;

    /** Per element, with a copy of its range. */
    virtual void DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    virtual void DrawBack(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    /** The live drag's feedback on the lane. */
    virtual void DrawMoveAndSizeItems(SDraw& draw, const SRect& clip) const;
    /** The range an edge trim adds (grow) or takes away; whether any of it lay in the clip. */
    virtual bool DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const;

    /** The body and the timing-strip box. */
    void DrawElementBack(SDraw& draw, SElementBase& element, const SRangeTime& range) const;
    /** Waveform, particles, name, then the outline. */
    void DrawElementMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    void DrawWaveData(SDraw& draw, const SRect& clip, const SElementBase& element, const SRect& area) const;
    void DrawParticles(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range,
                       const SRect& area, long& textOffset) const;
    void DrawVolumePoints(SDraw& draw, const SRect& clip) const;
    void DrawSectionKeyframe(SDraw& draw, const STime& t, const SColor& color, const SRect& clip,
                             const SString& label, bool outline) const;
    void DrawAnchorParticle(SDraw& draw, const STime& t, long y, const SColor& color) const;
    void DrawCrossFade(SDraw& draw, const STime& t1, const STime& t2, long top, long bottom, const SRect& area) const;
    void DrawLeftFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const;
    void DrawRightFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const;
    void DrawEdgeMark(SDraw& draw, long x, long y, bool start) const;
    /** The old places of the selected elements of a move, shaded. */
    void DrawOldMoveBlocks(SDraw& draw, const SRect& clip) const;
    /** The blocks of the records at their moved places (or their own), with their inner snap times and the held one's tooltip. */
    void DrawNewMoveBlocks(SDraw& draw, const SRect& clip, const SMoveRecords& records, bool showMoved) const;
    void DrawMoveSizeOldBlock(SDraw& draw, const SRect& rect, const SColor& first, const SColor& second) const;

    /**
        Calls visit(element, its range) for every element of the track, in track order, whose
        range overlaps the clip's time span. The track keeps its elements in start order
        without overlaps, so the walk begins at the first element that ends after the span's
        start and stops at the first that starts after its end.
    */
    template <typename Visit> void ForEachVisibleElement(const SRect& clip, Visit visit) const;
    /** The pane's visible area, which element rectangles are kept near; the component without a viewport. */
    SRect DrawLimit() const;
    /** A length in pixels at the view's scale; 0 without a view. */
    long PixelsOf(const STime& length) const;
    /** The lanes pane holding the lane, or null. */
    const SLanesPaneBase* GetLanesPane() const;
    /** Narrowing of an element's areas: 2 px when selected, else 1. */
    static long Inset(const SElementBase& element) { return element.IsSelected() ? 2 : 1; }
    /** The value of a rectangle (left, top, width, height). */
    static SRect Box(long left, long top, long width, long height)
    {
        return SRect(left, top, left + width, top + height);
    }

    unsigned long m_ulSnapID = 0;
    SRangeFloat m_VolumeRange{0.0f, 1.41f};
    float m_fUnityValue = 1.0f;
    /** Fitted again at every back pass. */
    mutable float m_fVolumeScale = 1.0f;

private:
    /** The volume-point drag of this lane when it is the live gesture, else null. */
    const SVolumePointDrag* HeldVolumeDrag() const;
    /** The keyframe drag of this lane when it is the live gesture and has taken its keyframe up, else null. */
    const SKeyframeDrag* SlidingKeyframeDrag() const;
    /** The volume axis's baseline: S when above 0, else H − B − 1. */
    long VolumeBase() const;

    /**
        The block-mark pictures every lane shares: "BlockStartMark", "BlockEndMark",
        "BlockLoopMark", "BlockSmartMark"; loaded by the first lane, freed with the last.
    */
    struct BlockMarks;
    /** The shared block marks, loaded when no lane holds them. */
    static std::shared_ptr<BlockMarks> TakeBlockMarks();
    std::shared_ptr<BlockMarks> m_pBlockMarks;

    /** The waveform frames one middle pass has read, by display index: clips of one file share them. */
    struct WaveFrames;
    mutable std::unique_ptr<WaveFrames> m_pWaveFrames;
};
