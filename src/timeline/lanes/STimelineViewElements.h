#pragma once
// The lanes pane: one lane per shown track on the pane's time scale, in the same order as the
// header column, which makes, places and removes each lane together with its header. Here it
// holds the lanes' stack, the maximum time range (always reaching 10 minutes past the
// project's end, written back to the header column) and what the view controller asks of it.

#include "app/controllers/SViewPanes.h"
#include "timeline/lanes/SLanesPaneBase.h"

class SQVRProjectController;
class STimelineViewInfo;

class STimelineViewElements : public SLanesPaneBase, public SViewLanesPane
{
public:
    /** The range reaches this far past the project's end. */
    static constexpr double kRangePastEnd = 600.0;
    static constexpr long kExtraHeight = 50;

    STimelineViewElements() = default;
    /** Leaves the view controller. */
    ~STimelineViewElements() override;

    /** Stores the controllers and registers as the view controller's lanes pane. */
    void SetProjectController(SQVRProjectController* controller);
    /** The header column that keeps the time range; not owned. */
    void SetInfoView(STimelineViewInfo* headers) noexcept { m_pInfoView = headers; }
    STimelineViewInfo* GetInfoView() const noexcept { return m_pInfoView; }

    // ----- the lanes-pane interface -----

    /** The rows come from the header column; nothing here. */
    void Initialize() override {}
    void Invalidate() const override;
    void Invalidate(const SRect& rect) const override;
    /** The range again from its start, its end following the project's length. */
    void AdjustTimelineStartEnd() override;
    /** Offered to every lane; true when one took it. */
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;
    void PlayheadPosChange(const STime& time) override;
    void SetShowWave(bool show) override;
    void WaveDataLoaded(SSoundFile* file) override;
    long TimeToPos(const STime& time) const override;
    unsigned long CalcZoomForRange(const STime& start, const STime& end) const override;
    STime GetMaxStartTime() const override;
    /** The range starts at the offset; answers the start now in force. */
    STime SetTimelineOffset(const STime& offset) override;
    void BringPtIntoView(long x, long y) const override;
    void BringSelectionIntoView(const STime& time) override;
    /** Drops at a point come with the lanes' gestures; nothing here yet. */
    void InsertHitFile(const SString& set, const SString& file, const SPoint& point) override;
    void InsertSoundFile(SSoundFile* file, const SPoint& point) override;

    // ----- the scale and the stack -----

    /**
        The end becomes start + project length + 10 minutes unless a later end is asked for; a
        changed range is written back through the header column's SaveViewRange. Then the host
        resizes and the pane repaints.
    */
    void SetMaxRange(const STime& start, const STime& end) override;
    /** The stack's height and 50 more. */
    long GetTimelineHeight() const override;
    /** Any move under way ends first. */
    std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy) override;
    void RemoveAll() override;
    const STime& GetPlayheadTime() const noexcept { return m_PlayheadTime; }

private:
    /** Every lane's gesture state back to idle. */
    void ClearLocalData();

    SQVRProjectController* m_pProjectController = nullptr;
    STimelineViewInfo* m_pInfoView = nullptr;
    STime m_PlayheadTime{0.0};
};
