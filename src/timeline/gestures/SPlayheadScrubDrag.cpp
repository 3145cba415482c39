// The ruler's scrub.

#include "timeline/gestures/SPlayheadScrubDrag.h"

#include "app/controllers/SQVRViewController.h"
#include "timeline/titles/SElementsRulerItem.h"

void SPlayheadScrubDrag::OnStart(const SPoint& p)
{
    m_Ruler.SelectHandle(true);
    m_Ruler.Locate(p);
}

bool SPlayheadScrubDrag::OnMotion(const SPoint& p)
{
    if (InBand(p.y, m_Ruler.GetTop(), m_Ruler.GetHeight()))
    {
        m_Ruler.Locate(p);
        m_Ruler.SelectHandle(true);
    }
    else
        m_Ruler.SelectHandle(false);
    // Other rows still see the motion.
    return false;
}

void SPlayheadScrubDrag::OnFinish(const SPoint& p)
{
    if (m_bIgnoreRelease)
        return;
    m_Ruler.SelectHandle(false);
    if (SQVRViewController* view = m_Ruler.GetViewController())
        view->SetPlayheadPos(m_Ruler.GetTimeWithinLimits(p), true);
}

void SPlayheadScrubDrag::OnAbort()
{
    m_Ruler.SelectHandle(false);
    if (SQVRViewController* view = m_Ruler.GetViewController())
        view->ClearScrubResume();
}
