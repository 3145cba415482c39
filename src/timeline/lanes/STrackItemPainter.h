#pragma once
// The drawing of one track lane: the three passes (back: the lane's row and the elements'
// bodies; middle: waveforms, particles, names, outlines and the volume envelope; front: the
// muted shade and the live gesture's feedback) and the pieces the group lane and the drags draw
// with. It draws from the lane's state only (its geometry, track, header and the live gesture)
// and keeps nothing of a paint but the waveform frames of one middle pass and the block-mark
// pictures every lane shares. The lane owns it and forwards its passes to it.

#include <memory>

#include "foundation/time/SRangeTime.h"
#include "foundation/types/SRect.h"
#include "sequence/elements/SElementBase.h"

class SColor;
class SColorMgr;
class SDraw;
class SString;
class STrackItem;
struct SMoveRecords;

class STrackItemPainter
{
public:
    /** The four block-mark pictures are loaded by the first painter made while none holds them. */
    explicit STrackItemPainter(const STrackItem& lane);
    ~STrackItemPainter();
    STrackItemPainter(const STrackItemPainter&) = delete;
    STrackItemPainter& operator=(const STrackItemPainter&) = delete;

    // ----- the three passes -----

    /** The lane's row, then each element in the clip through the lane's per-element back layer. */
    void DrawBack(SDraw& draw, const SRect& clip) const;
    /** Each element in the clip through the lane's per-element middle layer, then the volume envelope. */
    void DrawMiddle(SDraw& draw, const SRect& clip) const;
    /** The muted shade, then the live gesture's feedback on an unlocked track. */
    void DrawFront(SDraw& draw, const SRect& clip) const;
    /** The lane's row in the lane colour (marked when selected) and its borders. */
    void DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const;
    /** With a header, the back pass fills the whole lane in the lane colour (opaque in the palette). */
    bool IsOpaque() const;
    /** The waveform frames kept from this pass are read again (a file's overview changed). */
    void ForgetWaveFrames() const;

    // ----- the pieces -----

    /** The body and the timing-strip box. */
    void DrawElementBack(SDraw& draw, SElementBase& element, const SRangeTime& range) const;
    /** Waveform, particles, name, then the outline. */
    void DrawElementMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    /** The range an edge trim adds (grow) or takes away on the plain lane; whether any of it lay in the clip. */
    bool DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const;
    void DrawSectionKeyframe(SDraw& draw, const STime& t, const SColor& color, const SRect& clip,
                             const SString& label, bool outline) const;
    /** The old places of the selected elements of a move, shaded. */
    void DrawOldMoveBlocks(SDraw& draw, const SRect& clip) const;
    /** The blocks of the records at their moved places (or their own), with their inner snap times and the held one's tooltip. */
    void DrawNewMoveBlocks(SDraw& draw, const SRect& clip, const SMoveRecords& records, bool showMoved) const;
    void DrawMoveSizeOldBlock(SDraw& draw, const SRect& rect, const SColor& first, const SColor& second) const;
    /** The pane's visible area, which element rectangles are kept near; the component without a viewport. */
    SRect DrawLimit() const;
    /** A length in pixels at the view's scale; 0 without a view. */
    long PixelsOf(const STime& length) const;

private:
    void DrawWaveData(SDraw& draw, const SRect& clip, const SElementBase& element, const SRect& area) const;
    void DrawParticles(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range,
                       const SRect& area, long& textOffset) const;
    void DrawVolumePoints(SDraw& draw, const SRect& clip) const;
    void DrawAnchorParticle(SDraw& draw, const STime& t, long y, const SColor& color) const;
    void DrawCrossFade(SDraw& draw, const STime& t1, const STime& t2, long top, long bottom, const SRect& area) const;
    void DrawLeftFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const;
    void DrawRightFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const;
    void DrawEdgeMark(SDraw& draw, long x, long y, bool start) const;

    /**
        Calls visit(element, its range) for every element of the track, in track order, whose
        range overlaps the clip's time span. The track keeps its elements in start order
        without overlaps, so the walk begins at the first element that ends after the span's
        start and stops at the first that starts after its end.
    */
    template <typename Visit> void ForEachVisibleElement(const SRect& clip, Visit visit) const;

    static const SColorMgr& Palette();
    /** The rectangle narrowed by d on its left and right. */
    static SRect Narrowed(SRect r, long d);
    /** Narrowing of an element's areas: 2 px when selected, else 1. */
    static long Inset(const SElementBase& element) { return element.IsSelected() ? 2 : 1; }
    /** The value of a rectangle (left, top, width, height). */
    static SRect Box(long left, long top, long width, long height)
    {
        return SRect(left, top, left + width, top + height);
    }

    const STrackItem& m_Lane;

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
