#pragma once
// The one active gesture of a timeline pane. A press's hit test hands its drag to the manager,
// which starts it; the pane then feeds it the motions and the release that the toolkit's mouse
// capture brings to the pressed component. Only one drag is live at a time: beginning another,
// Abort, and the manager's own end abort a drag that is still live before dropping it, so
// destroying a drag through its manager is its abort. The drag is taken out of the manager
// before it finishes or aborts, so whatever that edit sets off finds no drag to end again.
// While a drag's own call runs, its view keeps the items that edit removes (a drag holds
// the item it was pressed on) and lets them go once the call has returned.

#include <functional>
#include <memory>
#include <vector>

#include "timeline/gestures/STimelineDrag.h"

class STimelineDragManager
{
public:
    STimelineDragManager() = default;
    STimelineDragManager(const STimelineDragManager&) = delete;
    STimelineDragManager& operator=(const STimelineDragManager&) = delete;
    ~STimelineDragManager();

    /** Aborts the live drag, then starts this one at the press; answers it. */
    STimelineDrag* Begin(std::unique_ptr<STimelineDrag> drag, const SPoint& p, const SBitFlags& flags);
    /** The live drag, or null. */
    STimelineDrag* GetActive() const noexcept { return m_pActive.get(); }
    bool IsActive() const noexcept { return m_pActive != nullptr; }
    /** The live drag when it is of the kind asked for, else null. */
    template <typename Drag> Drag* GetActiveAs() const noexcept { return dynamic_cast<Drag*>(m_pActive.get()); }

    /** The motion for the live drag; false without one. */
    bool Motion(const SPoint& p, const SBitFlags& flags);
    /** The release for the live drag, which is then dropped; false without one. */
    bool Finish(const SPoint& p, const SBitFlags& flags);
    /** The live drag aborts and is dropped; nothing without one. */
    void Abort();
    /** Whether the last drag ended by an abort (not by its release) since the last Begin or ForgetAbort. */
    bool WasAborted() const noexcept { return m_bAborted; }
    void ForgetAbort() noexcept { m_bAborted = false; }
    /** Whether a call of a drag (start, motion, finish) is running. */
    bool IsInCall() const noexcept { return m_iDepth > 0; }
    /** Called each time the outermost call of a drag has returned. */
    void SetOnCallsDone(std::function<void()> done) { m_OnCallsDone = std::move(done); }

    /** Whether the live drag wants the host to keep drag events coming and scroll. */
    bool WantsAutoScroll() const { return m_pActive != nullptr && m_pActive->WantsAutoScroll(); }

private:
    void EnterCall() noexcept { ++m_iDepth; }
    void LeaveCall();

    std::unique_ptr<STimelineDrag> m_pActive;
    /** Drags aborted while one of their own calls runs wait here until it returns. */
    std::vector<std::unique_ptr<STimelineDrag>> m_Retired;
    int m_iDepth = 0;
    bool m_bAborted = false;
    std::function<void()> m_OnCallsDone;
};
