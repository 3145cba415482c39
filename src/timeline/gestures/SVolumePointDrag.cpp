// The drag of one volume point.

#include "timeline/gestures/SVolumePointDrag.h"

#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemMarkEditor.h"

SVolumePointDrag::SVolumePointDrag(STrackItem& lane, std::shared_ptr<const SParamBase> point, long prevX, long nextX)
    : SLaneDrag(lane, {0, eAxes::kHorizontal}), m_pPoint(std::move(point)), m_lPrevX(prevX), m_lNextX(nextX)
{
}

void SVolumePointDrag::Step(const SPoint& p, bool, STime& time)
{
    // The lane does the placing: it gets the held point, the neighbours' x as bounds and
    // m_NewPlace, which this drag shows.
    GetLane().Marks().MoveVolumePoint(p, GetFlags(), time, m_lPrevX, m_lNextX, *m_pPoint, m_NewPlace);
}

void SVolumePointDrag::OnFinish(const SPoint&)
{
    STrackItem& lane = GetLane();
    // Without a header the release is skipped, but the lane's local data is still cleared, after
    // any release.
    if (lane.GetHeader() != nullptr)
        lane.Marks().ReleaseHeldVolumePoint(m_pPoint, m_NewPlace);
    lane.ClearLocalData();
}

void SVolumePointDrag::OnAbort()
{
    // m_NewPlace is not handed to the lane here.
    STrackItem& lane = GetLane();
    lane.Invalidate();
    lane.ClearLocalData();
}
