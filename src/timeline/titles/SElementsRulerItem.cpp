/*
 * Draws the time scale with the playhead handle and its ghost, and turns presses on the row into
 * changes of the playback position. It serves one of two owners: a project, reached through its
 * view controller, or a preview, whose sound controller is driven directly. A press begins a scrub
 * in the view's drag handling, and motion and release are passed to that scrub while it lives. The
 * handle is placed from the stored playhead time, while a separate x remembers which column was
 * last repainted for it.
 */
#include "timeline/titles/SElementsRulerItem.h"

#include <cstdint>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "foundation/text/SString.h"
#include "foundation/time/STimeParser.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SPlayheadScrubDrag.h"
#include "ui/controls/cursors/SCursor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Labels of ticks up to this far left of a repainted area still reach into it. */
constexpr long kLabelReach = 100;

SRect ElementsRulerItemBox(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}
} // namespace

SElementsRulerItem::SElementsRulerItem()
{
    SetType(kTimelineItemRuler);
    SetHeight(kHeight);
    SetTopMargin(1);
    SetBottomMargin(1);
    SetBackgroundColor(SColorMgr::Get().m_RulerBackground);
}

SElementsRulerItem::~SElementsRulerItem() = default;

SQVRViewController* SElementsRulerItem::GetViewController() const
{
    return m_pProjectController != nullptr ? m_pProjectController->GetViewController() : nullptr;
}

// The project is preferred when both owners are set. Registering creates only the snap owner; a
// point is added under it when a ghost is set. A preview registers none, so its id stays 0.
void SElementsRulerItem::Initialize()
{
    if (m_pProjectController != nullptr)
    {
        m_ulSnapID = m_pProjectController->GetSnapMgr().Register(
            kSnapGlobal, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)));
        m_PlayheadTime = m_pProjectController->GetViewController()->GetPlayheadPos();
    }
    else if (m_pPreviewController != nullptr && m_pPreviewController->GetSoundController() != nullptr)
    {
        m_PlayheadTime = m_pPreviewController->GetSoundController()->GetTime();
    }
    // Only the start is enforced: with a view starting at 10 s, an owner's time of 4 s becomes 10
    // s, while a time past the end is kept.
    if (const STimelineView* view = GetView(); view != nullptr && m_PlayheadTime < view->GetMaxStartTime())
        m_PlayheadTime = view->GetMaxStartTime();
}

bool SElementsRulerItem::PreDestroy()
{
    // The ghost's snap point must not outlive the ruler that owns it.
    if (m_pProjectController != nullptr && m_ulSnapID != 0)
        m_pProjectController->GetSnapMgr().Unregister(m_ulSnapID);
    m_ulSnapID = 0;
    return false;
}

// ----- the playhead -----

long SElementsRulerItem::PlayheadX() const
{
    return GetPos(m_PlayheadTime);
}

// The time is stored even when the handle does not move a whole pixel, since later drawing and the
// ghost read it. At a coarse zoom many times share one x, and these cause no repaint.
void SElementsRulerItem::SetPlayheadPos(const STime& t)
{
    if (t == m_PlayheadTime)
        return;
    // A negative time at the start is the engine's "before the beginning": the handle stays.
    if (t < STime(0.0) && m_PlayheadTime == STime(0.0))
        return;
    m_PlayheadTime = t;
    const long x = PlayheadX();
    if (x != m_lPlayheadPos)
    {
        // Both columns are needed: the old one to wipe the handle, the new one to show it.
        InvalidatePos(m_lPlayheadPos);
        InvalidatePos(x);
        m_lPlayheadPos = x;
    }
}

// The view controller is told even when SetPlayheadPos found nothing to change. The time is passed
// as given, without being held to the view's range.
void SElementsRulerItem::SetAndNotifyPlayheadPos(const STime& t)
{
    SetPlayheadPos(t);
    if (SQVRViewController* view = GetViewController())
        view->SetPlayheadPos(t, false);
}

void SElementsRulerItem::SetCurrAsPlayheadGhostPos()
{
    m_lGhostPos = PlayheadX();
    InvalidatePos(m_lGhostPos);
    if (m_pProjectController != nullptr && m_ulSnapID != 0)
    {
        SSnapItem item;
        item.m_lKind = kGhostSnapKind;
        // The snap point keeps the exact time, while the ghost's picture keeps only the pixel.
        // After a zoom the picture therefore stays at its x.
        item.m_Time = m_PlayheadTime;
        m_pProjectController->GetSnapMgr().Add(m_ulSnapID, item);
    }
}

void SElementsRulerItem::ErasePlayheadGhost()
{
    // Repaint first: once the x is reset to -1 the ghost's column is no longer known.
    InvalidatePos(m_lGhostPos);
    m_lGhostPos = -1;
    if (m_pProjectController != nullptr && m_ulSnapID != 0)
        m_pProjectController->GetSnapMgr().RemoveAll(m_ulSnapID);
}

// In a view from 0 to 60 s, a point left of the row gives 0 and one far to the right gives 60.
// Without a view the time is returned unlimited.
STime SElementsRulerItem::GetTimeWithinLimits(const SPoint& p) const
{
    STime t = GetTime(p.x);
    if (const STimelineView* view = GetView())
    {
        if (t < view->GetMaxStartTime())
            t = view->GetMaxStartTime();
        else if (t > view->GetMaxEndTime())
            t = view->GetMaxEndTime();
    }
    return t;
}

// ----- geometry -----

void SElementsRulerItem::GetImageRect(SRect& rect) const
{
    const long x = PlayheadX();
    rect = SRect(x - kHandleHalf, GetTop() + GetTopMargin(), x + kHandleHalf + 1,
                 GetTop() + GetHeight() - GetBottomMargin() - 1);
}

// Must keep the same size as the handle from GetImageRect, 15 by 13 pixels, so that the ghost lies
// exactly where the handle was.
SRect SElementsRulerItem::GetGhostPlayheadRect() const
{
    return ElementsRulerItemBox(m_lGhostPos - kHandleHalf, GetTop() + GetTopMargin(), 2 * kHandleHalf + 1,
               GetHeight() - GetTopMargin() - GetBottomMargin() - 1);
}

// Taller than the handle itself: it starts at the row's top and takes in the ruler's border lines
// too.
SRect SElementsRulerItem::PosColumn(long x) const
{
    return ElementsRulerItemBox(x - kHandleHalf, GetTop(), 2 * kHandleHalf + 1, GetHeight() - 1);
}

void SElementsRulerItem::InvalidatePos(long x) const
{
    InvalidateRect(PosColumn(x));
}

bool SElementsRulerItem::AdjustCursor(const SPoint& p)
{
    SRect handle;
    GetImageRect(handle);
    if (!IsPlayheadSelected() && !handle.PtInRect(p))
        return false;
    SCursor::SetOpenHandCursor(GetView() != nullptr ? GetView()->GetComponent() : nullptr);
    return true;
}

// ----- drawing -----

void SElementsRulerItem::DrawBack(SDraw& draw, const SRect& area) const
{
    STimelineItem::DrawBack(draw, area);
    const SRect row = GetItemRect();
    if (!row.Intersect(area) || GetView() == nullptr)
        return;
    const SColorMgr& palette = SColorMgr::Get();
    const long bottom = GetTop() + GetHeight() - GetBottomMargin() - 1;
    draw.Line(area.Left(), GetTop(), area.Right(), GetTop(), palette.m_RulerLine);
    draw.Line(area.Left(), bottom, area.Right(), bottom, palette.m_RulerLine);

    const STimelineView& scale = *GetView();
    const STime small = scale.GetSmallTick();
    // The loop below advances by this step, so a zero or negative tick would never reach the end.
    if (!(small > STime(0.0)))
        return;
    // Starting further left redraws labels whose tick is outside the area: an area from x 250
    // starts at 150. Up to x 100 the start is simply 0, so it never becomes negative.
    const long x0 = area.Left() < kLabelReach + 1 ? 0 : area.Left() - kLabelReach;
    STime t = scale.TimetoHash(GetTime(x0));
    const STime end = GetTime(area.Right());
    const long tickBottom = GetTop() + GetHeight() - GetBottomMargin() - 2;
    while (!(t > end))
    {
        const bool big = scale.IsBigHash(t);
        const long x = GetPos(t);
        draw.Line(x, big ? 5 : 10, x, tickBottom, palette.m_RulerTick);
        if (big)
            DrawHashLabel(draw, x, STimeParser::GetString(t, eTimeParserConvActualFrameRate, false, false));
        // Each step is taken from the aligned tick, not from the running sum.
        t = scale.TimetoHash(t) + small;
    }
}

// The text begins 6 px right of its tick, so a tick at x 200 has its label between 206 and 306.
void SElementsRulerItem::DrawHashLabel(SDraw& draw, long x, const SString& label) const
{
    const SRect rect(x + 6, GetTop() + 1, x + 6 + kLabelReach, GetTop() + GetHeight() - GetBottomMargin() - 2);
    draw.DrawText(label, rect, SColorMgr::Get().m_RulerText, 10, SDrawBase::kAlignLeft, false);
}

// A negative x means there is no ghost. With checkArea false it is drawn whether or not the area
// touches it.
void SElementsRulerItem::DrawGhostPlayhead(SDraw& draw, const SRect& area, bool checkArea) const
{
    if (m_lGhostPos < 0)
        return;
    const SRect ghost = GetGhostPlayheadRect();
    if (!checkArea || ghost.Intersect(area))
        m_PlayheadGhost.Draw(draw, ghost);
}

void SElementsRulerItem::DrawFront(SDraw& draw, const SRect& area) const
{
    // Drawn before the handle, so the handle covers the ghost where they overlap.
    DrawGhostPlayhead(draw, area, true);
    SRect handle;
    GetImageRect(handle);
    if (handle.Intersect(area))
        (IsPlayheadSelected() ? m_PlayheadSelected : m_PlayheadUnselected).Draw(draw, handle);
}

// ----- scrubbing -----

void SElementsRulerItem::SelectHandle(bool& shownHeld, bool held) const
{
    if (shownHeld == held)
        return;
    shownHeld = held;
    SRect handle;
    GetImageRect(handle);
    InvalidateRect(handle);
}

// Hands the limited time to the owner and leaves the ruler's own playhead time alone.
void SElementsRulerItem::Locate(const SPoint& p)
{
    const STime t = GetTimeWithinLimits(p);
    if (SQVRViewController* view = GetViewController())
    {
        view->SetPlayheadPos(t, false);
        return;
    }
    SSoundController* sound = m_pPreviewController != nullptr ? m_pPreviewController->GetSoundController() : nullptr;
    if (sound == nullptr)
        return;
    // Remembered before stopping, since afterwards it could not be told whether to resume.
    // Playback is stopped for the move and started again only if it ran before and the move has
    // not already restarted it.
    const bool wasPlaying = sound->IsPlaying();
    if (wasPlaying)
        sound->Stop();
    sound->SetTime(t, false);
    if (wasPlaying && !sound->IsPlaying())
        sound->Play(false);
}

bool SElementsRulerItem::IsPlayheadSelected() const
{
    return IsMovingContents();
}

bool SElementsRulerItem::IsTracking() const
{
    // The only gesture the ruler starts on itself is its scrub.
    return GetOwnDrag() != nullptr;
}

bool SElementsRulerItem::OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    // A press outside the row is left to others; one inside starts a scrub anywhere on the ruler,
    // not just on the handle.
    if (!inside)
        return false;
    if (STimelineView* view = GetView())
        view->GetDrags().Begin(std::make_unique<SPlayheadScrubDrag>(*this), p, flags);
    else
        Locate(p);   // outside a pane no handle is drawn held
    return true;
}

bool SElementsRulerItem::OnMouseMove(const SPoint& p, const SBitFlags& flags, bool)
{
    if (IsTracking())
        GetView()->GetDrags().Motion(p, flags);
    // Other rows still see the motion.
    return false;
}

// A release without a live scrub sets the final position itself, provided it is inside and there
// is a view controller.
bool SElementsRulerItem::OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside)
{
    SQVRViewController* view = GetViewController();
    if (IsTracking())
        GetView()->GetDrags().Finish(p, flags);
    else if (inside && view != nullptr)
        view->SetPlayheadPos(GetTimeWithinLimits(p), true);
    // Comes last, after the scrub has finished or the final position is set, and also runs for a
    // release outside the row.
    if (view != nullptr)
        view->ClearScrubResume();
    return true;
}

bool SElementsRulerItem::OnLButtonDblClk(const SPoint&, const SBitFlags&, bool inside)
{
    if (!inside)
        return false;
    // Plays through whichever owner is present, with the same precedence as Locate; with neither,
    // the double click is still handled.
    if (SQVRViewController* view = GetViewController())
        view->StartPlaying(false);
    else if (m_pPreviewController != nullptr && m_pPreviewController->GetSoundController() != nullptr)
        m_pPreviewController->GetSoundController()->Play(false);
    // The toolkit reports a double click after its second release; only while that press is
    // still held does a release follow that must not locate again.
    if (STimelineDrag* scrub = GetOwnDrag())
        scrub->DoubleClicked();
    return true;
}
