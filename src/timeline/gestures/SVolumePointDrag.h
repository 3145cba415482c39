#pragma once
// A volume point held by a press: it follows the pointer at once in time and gain, held
// strictly between its neighbours (the first point, at 0, only in gain), snapping to unity
// when snapping is on, and returns to its place beyond the lane's band; the release sets the
// point to the new place in one step when that differs from where it was. The lane draws the
// point at the drag's place while the drag is live.

#include <memory>
#include <optional>

#include "timeline/gestures/SLaneDrag.h"

class SParamBase;

class SVolumePointDrag final : public SLaneDrag
{
public:
    /** Where the drag shows the point: its x in the pane and its gain. */
    struct Place
    {
        long x = 0;
        float gain = 0.0f;
    };

    /** prevX and nextX: the x of the neighbours (or of the timeline's start and end). */
    SVolumePointDrag(STrackItem& lane, std::shared_ptr<const SParamBase> point, long prevX, long nextX);

    long GetPrevX() const noexcept { return m_lPrevX; }
    long GetNextX() const noexcept { return m_lNextX; }
    const std::shared_ptr<const SParamBase>& GetPoint() const noexcept { return m_pPoint; }
    /** The shown place; none until the first motion. */
    const std::optional<Place>& GetNewPlace() const noexcept { return m_NewPlace; }

protected:
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    std::shared_ptr<const SParamBase> m_pPoint;
    long m_lPrevX;
    long m_lNextX;
    std::optional<Place> m_NewPlace;
};
