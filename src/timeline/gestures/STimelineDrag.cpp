// The shared steps of every timeline gesture: the threshold, the band and snapping.

#include "timeline/gestures/STimelineDrag.h"

#include <cstdlib>

#include "app/shell/controller/SApplicationController.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/prefs/SUserPrefs.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "ui/controls/cursors/SCursor.h"

// Runs the life of a gesture and calls the hooks of the derived drags. Start records the press,
// Motion holds back until the threshold is passed, and Finish or Abort ends the gesture once.
// Calls outside the live span do nothing, and the flags are stored before each hook that takes a
// point, so hooks read the current modifiers. The static helpers answer band, snapping and cursor
// questions from their arguments and the auto-snap setting.
void STimelineDrag::Start(const SPoint& p, const SBitFlags& flags)
{
    m_Press = p;
    m_Flags = flags;
    m_bStarted = true;
    OnStart(p);
}

bool STimelineDrag::Motion(const SPoint& p, const SBitFlags& flags)
{
    if (!IsLive())
        return false;
    m_Flags = flags;
    if (m_bPastThreshold)
        return OnMotion(p);
    if (!PassesThreshold(p))
        return OnBelowThreshold(p);
    // The flag is never reset, so moving back towards the press still counts as dragging.
    m_bPastThreshold = true;
    return OnThresholdPassed(p);
}

void STimelineDrag::Finish(const SPoint& p, const SBitFlags& flags)
{
    if (!IsLive())
        return;
    m_Flags = flags;
    // Marking the end before the hook makes IsLive false inside it, so a nested Finish or Abort
    // returns at once.
    m_bEnded = true;
    OnFinish(p);
}

void STimelineDrag::Abort()
{
    if (!IsLive())
        return;
    m_bEnded = true;
    OnAbort();
}

bool STimelineDrag::PassesThreshold(const SPoint& p) const
{
    const SPoint from = m_Origin.value_or(m_Press);
    const long dx = std::labs(p.x - from.x);
    const long dy = std::labs(p.y - from.y);
    const long need = m_Threshold.pixels;
    switch (m_Threshold.axes)
    {
    case eAxes::kHorizontal: return dx >= need;
    case eAxes::kVertical: return dy >= need;
    case eAxes::kEither: return dx >= need || dy >= need;
    }
    return false;
}

bool STimelineDrag::InBand(long y, long top, long height) noexcept
{
    // For a row at 200 with height 50, y from 101 to 348 is inside, 99 pixels beyond the row's
    // first and last pixel.
    return y > top - kBand && y < top + height + kBand - 1;
}

bool STimelineDrag::IsSnapOn(const SBitFlags& flags)
{
    const SApplicationController* application = SApplicationController::Get();
    const bool autoSnap = application != nullptr ? application->GetAutoSnap() : SUserPrefs::Get()->GetAutoSnap();
    // Shift inverts the setting: it suspends snapping when auto-snap is on and enables it when
    // off.
    return autoSnap != ((flags.m_Flags & kMouseFlagShift) != 0);
}

bool STimelineDrag::Snap(SSnapMgr* snaps, const STimelineView* view, unsigned long ownerID,
                         const SBitFlags& flags, STime& t)
{
    if (snaps == nullptr || view == nullptr || !IsSnapOn(flags))
        return false;
    const SSnapItem* item = snaps->FindSnap(t, kSnapAll, ownerID, view->PixelToTime(kSnapPixels));
    if (item == nullptr)
        return false;
    t = item->m_Time;
    return true;
}

bool STimelineDrag::SetCursor(eRowCursor cursor, juce::Component* host)
{
    switch (cursor)
    {
    case eRowCursor::kRow: return false;
    case eRowCursor::kKeep: return true;
    case eRowCursor::kOpenHand: SCursor::SetOpenHandCursor(host); return true;
    case eRowCursor::kResizeLeftRight: SCursor::SetResizeLeftRightCursor(host); return true;
    case eRowCursor::kResizeUpDown: SCursor::SetResizeUpDownCursor(host); return true;
    case eRowCursor::kHidden: SCursor::SetNoCursor(host); return true;
    }
    return false;
}
