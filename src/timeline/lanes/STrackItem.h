#pragma once
// The lane of one group or audio track: its elements' bodies, waveforms, particles, names and
// the track's volume envelope, drawn in three passes by its painter (STrackItemPainter), and
// the geometry they use; its particles and volume points are edited with the mouse by its mark
// editor (STrackItemMarkEditor). The lane reads its track through its header. From the top, a
// lane holds the element area and, when the header says some assembled cue of the track has
// timing control on, the timing strip (its top 14 rows) and the structure strip (from 10 rows
// below the split down to the bottom margin) under it; the split offset S, the end of the
// element area, is kept as the value scale's bottom offset. Only the group lane and the audio
// lane are ever made.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "foundation/time/SRangeTime.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/lanes/SMoveTimes.h"
#include "timeline/lanes/STimelineElementItem.h"

class SDraw;
class SKeyframeDrag;
class SLaneDrag;
class SLanesPaneBase;
class SParamTrack;
class SSeqTrackBase;
class SSeqTrackEdit;
class SQVRViewController;
class SSnapMgr;
class SSoundFile;
class STrackItemMarkEditor;
class STrackItemPainter;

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
    // The painter draws from the lane's state and through its per-element layers; the mark
    // editor works on its geometry and starts its gestures.
    friend class STrackItemMarkEditor;
    friend class STrackItemPainter;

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

    /** A volume point at the pointer's time and gain; then the element under it is selected. */
    void AddVolumePoint(const SPoint& p);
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
    /** Starts the gesture at the press, with the press's modifier word, on the lanes pane's drag manager; nothing outside a lanes pane. */
    void BeginDrag(std::unique_ptr<SLaneDrag> drag, const SPoint& p, const SBitFlags& flags);

    /** A plain press (startDrag) or a right press: the element under the point is selected. */
    void ProcessKey(const SPoint& p, const SBitFlags& flags, bool startDrag);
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

    /** The layers the painter draws of each element in the clip, with a copy of its range. */
    virtual void DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    virtual void DrawBack(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    /** The range an edge trim adds (grow) or takes away; whether any of it lay in the clip. */
    virtual bool DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const;
    /** The lane's drawing: its passes and the pieces the group lane and the drags draw with. */
    const STrackItemPainter& Painter() const noexcept { return *m_pPainter; }
    /** The lane's particles and volume points with the mouse, and the steps of their drags. */
    STrackItemMarkEditor& Marks() noexcept { return *m_pMarks; }
    const STrackItemMarkEditor& Marks() const noexcept { return *m_pMarks; }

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
    /** The volume axis's baseline: S when above 0, else H − B − 1. */
    long VolumeBase() const;

    std::unique_ptr<STrackItemPainter> m_pPainter;
    std::unique_ptr<STrackItemMarkEditor> m_pMarks;
};
