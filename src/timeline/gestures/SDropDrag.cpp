// A drag from another window over the lanes.

#include "timeline/gestures/SDropDrag.h"

#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/STimelineViewElements.h"

void SDropDrag::OnStart(const SPoint&)
{
    // A drag from outside moves the playhead without leaving a ghost of it on the ruler.
    if (SQVRViewController* view = m_Pane.GetViewController())
        view->SetElementDrag(true);
}

bool SDropDrag::OnMotion(const SPoint& p)
{
    m_bValid = m_Pane.SLanesPaneBase::IsValidDropAtPos(p, GetFlags());
    return m_bValid;
}

void SDropDrag::OnFinish(const SPoint&)
{
    m_Pane.EndCarry(*this);
}

void SDropDrag::OnAbort()
{
    m_Pane.EndCarry(*this);
    m_Pane.ClearLocalData();
}
