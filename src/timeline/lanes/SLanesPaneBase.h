#pragma once
// The part of the lanes pane that its track lanes read while they draw: whether waveforms are
// shown (the "show_wave" preference, read again when the setting changes), the state of an
// element move that the lanes' feedback shows (the lane the move started in, the lane that
// takes it, the pane's move records and the one the mouse holds) and the tooltip hooks. It
// also hands a loaded waveform overview to the lanes. The lanes pane builds on it.

#include <deque>

#include "timeline/framework/STimelineViewBase.h"
#include "timeline/lanes/SMoveTimes.h"

class SSoundFile;
class STrackItem;

class SLanesPaneBase : public STimelineViewBase
{
public:
    /** Waveforms shown as the per-user preference "show_wave" says (true when missing). */
    SLanesPaneBase();

    /** The show-wave setting changed: the flag is read again from the preference and the pane repaints. */
    void OnShowWaveData();
    /** A sound file's overview has loaded: every audio and group lane repaints that file's elements. */
    void WaveDataLoaded(SSoundFile* file);
    /** The tooltip hooks of moves and resizes; they draw nothing in this pane. */
    virtual void DrawTooltipElement(const STime&, const STime&) const {}
    virtual void MoveTooltip(const SPoint&) const {}

    bool IsShowWave() const noexcept { return m_bShowWave; }
    void SetShowWave(bool show) noexcept { m_bShowWave = show; }
    /** The lane an element move started in, and the one that currently takes it; not owned. */
    const STrackItem* GetMoveSourceItem() const noexcept { return m_pMoveSourceItem; }
    const STrackItem* GetDropTargetItem() const noexcept { return m_pDropTargetItem; }
    void SetMoveSourceItem(const STrackItem* lane) noexcept { m_pMoveSourceItem = lane; }
    void SetDropTargetItem(const STrackItem* lane) noexcept { m_pDropTargetItem = lane; }
    /** Whether an element move that may cross lanes is under way. */
    bool IsMovingElements() const noexcept { return m_bMovingElements; }
    void SetMovingElements(bool moving) noexcept { m_bMovingElements = moving; }
    /** One record per moving or dropped block. */
    std::deque<SMoveTimes>& GetMoveTimes() noexcept { return m_MoveTimes; }
    const std::deque<SMoveTimes>& GetMoveTimes() const noexcept { return m_MoveTimes; }
    /** The record of the block the mouse holds (in GetMoveTimes), or null. */
    const SMoveTimes* GetMoveAnchor() const noexcept { return m_pMoveAnchor; }
    void SetMoveAnchor(const SMoveTimes* anchor) noexcept { m_pMoveAnchor = anchor; }

private:
    const STrackItem* m_pMoveSourceItem = nullptr;
    const STrackItem* m_pDropTargetItem = nullptr;
    std::deque<SMoveTimes> m_MoveTimes;
    const SMoveTimes* m_pMoveAnchor = nullptr;
    bool m_bMovingElements = false;
    bool m_bShowWave = true;
};
