// The ruler's scrub.

#include "timeline/gestures/SPlayheadScrubDrag.h"

#include "app/controllers/SQVRViewController.h"
#include "timeline/titles/SElementsRulerItem.h"

STimelineItem* SPlayheadScrubDrag::GetItem() const noexcept
{
    return &m_Ruler;
}

void SPlayheadScrubDrag::OnStart(const SPoint& p)
{
    m_Ruler.SelectHandle(m_bHeld, true);
    m_Ruler.Locate(p);
}

bool SPlayheadScrubDrag::OnMotion(const SPoint& p)
{
    if (InBand(p.y, m_Ruler.GetTop(), m_Ruler.GetHeight()))
    {
        m_Ruler.Locate(p);
        m_Ruler.SelectHandle(m_bHeld, true);
    }
    else
        m_Ruler.SelectHandle(m_bHeld, false);
    // Other rows still see the motion.
    return false;
}

void SPlayheadScrubDrag::OnFinish(const SPoint& p)
{
    SQVRViewController* view = m_Ruler.GetViewController();
    if (!m_bIgnoreRelease)
    {
        m_Ruler.SelectHandle(m_bHeld, false);
        if (view != nullptr)
            view->SetPlayheadPos(m_Ruler.GetTimeWithinLimits(p), true);
    }
    // The release ends the scrub wherever the pointer is: the handle lets go and playback
    // paused for the scrub stays as it is.
    m_Ruler.SelectHandle(m_bHeld, false);
    if (view != nullptr)
        view->ClearScrubResume();
}

void SPlayheadScrubDrag::OnAbort()
{
    m_Ruler.SelectHandle(m_bHeld, false);
    if (SQVRViewController* view = m_Ruler.GetViewController())
        view->ClearScrubResume();
}
