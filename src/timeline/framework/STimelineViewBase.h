#pragma once
// The base of the document tab's four panes (column titles, ruler and marker lane, track
// headers, track lanes): a timeline view linked to its project's controllers.

#include "timeline/framework/STimelineView.h"

class SProjectController;
class SQVRViewController;

class STimelineViewBase : public STimelineView
{
public:
    /** Stores the project's controller and its view controller (neither owned). */
    virtual void SetController(SProjectController* controller, SQVRViewController* viewController = nullptr);
    /** The type of the item under the point; 0 when none. */
    virtual unsigned long GetItemTagFromPoint(const SPoint& p) const;

    SProjectController* GetController() const noexcept { return m_pProjectController; }
    SQVRViewController* GetViewController() const noexcept { return m_pViewController; }

private:
    SProjectController* m_pProjectController = nullptr;
    SQVRViewController* m_pViewController = nullptr;
};
