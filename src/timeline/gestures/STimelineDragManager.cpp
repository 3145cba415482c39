// The one live gesture of a pane, started, fed, finished or aborted.

#include "timeline/gestures/STimelineDragManager.h"

#include <utility>

STimelineDragManager::~STimelineDragManager()
{
    Abort();
}

STimelineDrag* STimelineDragManager::Begin(std::unique_ptr<STimelineDrag> drag, const SPoint& p, const SBitFlags& flags)
{
    Abort();
    m_bAborted = false;
    if (drag == nullptr)
        return nullptr;
    m_pActive = std::move(drag);
    // Held here while it starts, so a press that ends the gesture at once can abort it.
    STimelineDrag* started = m_pActive.get();
    EnterCall();
    started->Start(p, flags);
    LeaveCall();
    return m_pActive.get() == started ? started : nullptr;
}

bool STimelineDragManager::Motion(const SPoint& p, const SBitFlags& flags)
{
    if (m_pActive == nullptr)
        return false;
    EnterCall();
    m_pActive->Motion(p, flags);
    LeaveCall();
    return true;
}

bool STimelineDragManager::Finish(const SPoint& p, const SBitFlags& flags)
{
    std::unique_ptr<STimelineDrag> drag = std::move(m_pActive);
    if (drag == nullptr)
        return false;
    EnterCall();
    drag->Finish(p, flags);
    drag.reset();
    LeaveCall();
    return true;
}

void STimelineDragManager::LeaveCall()
{
    if (--m_iDepth > 0)
        return;
    m_Retired.clear();
    if (m_OnCallsDone)
        m_OnCallsDone();
}

void STimelineDragManager::Abort()
{
    std::unique_ptr<STimelineDrag> drag = std::move(m_pActive);
    if (drag == nullptr)
        return;
    m_bAborted = true;
    drag->Abort();
    if (m_iDepth > 0)
        m_Retired.push_back(std::move(drag));
}
