/*
 * Runs the standard track header: three buttons that mirror the model and a small bar graph tied
 * to the playhead. A click goes through NotifyChange to the view controller, while changes from
 * the model come in through TrackChanged; both read the button states afresh in
 * UpdateButtonStates. Moves and height changes go to the base class first, because PlaceButtons
 * works from the rectangle the base holds. Repaints of the bar graph climb from a row to its
 * parent header.
 */
#include "timeline/headers/STrackLabelItem.h"

#include <algorithm>
#include <cmath>

#include "app/controllers/SQVRViewController.h"
#include "foundation/text/SText.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/STrackChange.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
SString TrackLabelItemTooltip(const char* key)
{
    // Fetched once and then shared by all headers; when it is null the key stands in for the text.
    static const std::unique_ptr<SStringPak> strings = SText::Get()->GetStringPak(__FILE__);
    if (strings != nullptr)
        return strings->GetString(key);
    const std::string ascii(key);
    return SString(std::u16string(ascii.begin(), ascii.end()));
}

} // namespace

long STrackLabelItem::LevelLength(float gain, long width)
{
    // Written as a negated comparison so that NaN gives 0 along with zero and negative gains,
    // before the conversion to long.
    if (!(gain > 0.0f))
        return 0;
    // In an 18 px box a gain of 1 gives 18 / 1.41 + 0.5 = 13.27, so 13 px. A gain of 4 gives 26
    // before the clamp and 18 after it.
    const double length = std::sqrt(static_cast<double>(gain)) * static_cast<double>(width) / 1.41 + 0.5;
    return std::clamp(static_cast<long>(length), 0L, width);
}

void STrackLabelItem::Initialize()
{
    // m_pVolumeTrack stays null when the track is not an SSeqTrack or its volume track is not an
    // SParamTrack, and TrackChanged tests for that.
    if (auto* track = dynamic_cast<SSeqTrack*>(GetTrack().get()))
        m_pVolumeTrack = std::dynamic_pointer_cast<SParamTrack>(track->GetVolumeTrackSP());
    const SPoint origin(0, 0);
    m_SoloButton.Init(this, origin, false, SStandardButton::kBtnSolo, "SoloBtnOff", "SoloBtnOn", "SoloBtnHotOff",
                      "SoloBtnHotOn");
    m_EnableButton.Init(this, origin, false, SStandardButton::kBtnEnable, "EnableBtnOff", "EnableBtnOn",
                        "EnableBtnHotOff", "EnableBtnHotOn");
    m_LockButton.Init(this, origin, false, SStandardButton::kBtnLock, "LockBtnOff", "LockBtnOn", "LockBtnHotOff",
                      "LockBtnHotOn");
    m_SoloButton.SetTooltip(TrackLabelItemTooltip("SOLO"));
    m_EnableButton.SetTooltip(TrackLabelItemTooltip("MUTE"));
    m_LockButton.SetTooltip(TrackLabelItemTooltip("LOCK_TRACK"));
    for (SStandardButton* button : {&m_SoloButton, &m_EnableButton, &m_LockButton})
        button->SetVisible(false);
    // The base runs before placement, since the buttons were made at a dummy origin and need the
    // row's real position and height.
    STimelineLabelItem::Initialize();
    PlaceButtons();
    UpdateButtonStates();
}

bool STrackLabelItem::PreDestroy()
{
    for (SStandardButton* button : {&m_SoloButton, &m_EnableButton, &m_LockButton})
        button->SetVisible(false);
    return true;
}

void STrackLabelItem::UpdateButtonStates()
{
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    // This button shows mute, so its state is the reverse of enabled: on means the track is
    // disabled.
    m_EnableButton.SetState(!IsEnabled());
    m_SoloButton.SetState(IsSolo());
    m_LockButton.SetState(track != nullptr && track->IsLocked());
}

void STrackLabelItem::SetShow(bool shown)
{
    STimelineLabelItem::SetShow(shown);
    for (SStandardButton* button : {&m_SoloButton, &m_EnableButton, &m_LockButton})
        button->SetVisible(shown);
    // A row shown again may have missed its track's changes while it was out of the column.
    if (shown)
        UpdateButtonStates();
}

void STrackLabelItem::PlaceButtons()
{
    const SRect r = GetItemRect();
    const long middle = Middle();
    const struct
    {
        SStandardButton* button;
        long left;
    } places[] = {{&m_SoloButton, kSoloLeft}, {&m_EnableButton, kEnableLeft}, {&m_LockButton, kLockLeft}};
    for (const auto& place : places)
    {
        // With the row at left 0, top 0 and height 67 the buttons run from 24 to 42 vertically,
        // and solo takes 74 to 92, mute 97 to 115 and lock 120 to 138.
        place.button->SetRect(SRect(r.Left() + place.left, middle - 9, r.Left() + place.left + kButtonSize, middle + 9));
        place.button->SetVisible(IsShown());
    }
}

void STrackLabelItem::SetTop(long top)
{
    STimelineLabelItem::SetTop(top);
    PlaceButtons();
    Invalidate();
}

void STrackLabelItem::SetHeight(long height)
{
    STimelineLabelItem::SetHeight(height);
    PlaceButtons();
}

bool STrackLabelItem::NotifyChange(unsigned long kind)
{
    SQVRViewController* view = GetViewController();
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    bool handled = true;
    switch (kind)
    {
    case SStandardButton::kBtnEnable:
        // The button has already toggled. If it is now on, mute is wanted, so enabled is passed as
        // false; solo and lock pass their state unchanged.
        if (view != nullptr)
            view->SetTrackEnabled(track, !m_EnableButton.GetState());
        break;
    case SStandardButton::kBtnSolo:
        if (view != nullptr)
            view->SetTrackSolo(track, m_SoloButton.GetState());
        break;
    case SStandardButton::kBtnLock:
        if (view != nullptr)
            view->SetTrackLocked(track, m_LockButton.GetState());
        break;
    // Unknown kinds return false, which lets a derived header such as the group's handle its own
    // button.
    default: handled = false; break;
    }
    // The buttons show what the model holds, also when the command was refused.
    if (handled)
        UpdateButtonStates();
    return handled;
}

bool STrackLabelItem::IsLastChild(const STimelineLabelItem&, bool askParent) const
{
    // With askParent the parent decides by its row list. A header without a suitable parent counts
    // as last.
    if (askParent)
        if (auto* parent = dynamic_cast<const STrackLabelItem*>(GetParentHeader()))
            return parent->IsLastVectorItem(*this);
    return true;
}

bool STrackLabelItem::IsLastVectorItem(const STimelineLabelItem&) const
{
    return true;
}

bool STrackLabelItem::IsLabeItemPartOfGroup(const STimelineLabelItem*) const
{
    return false;
}

void STrackLabelItem::FillBackground(SDraw& draw, const SRect& rect) const
{
    const SColorMgr& palette = SColorMgr::Get();
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    // Being moved wins over being selected, so a selected row changes colour while it is dragged.
    if (IsBeingMoved())
        draw.DrawBox(rect, palette.m_HeaderBackgroundSelected);
    else if (track != nullptr && track->IsSelected())
        draw.DrawBox(rect, palette.m_HeaderBackgroundMarked);
    else
        draw.DrawBox(rect, palette.m_HeaderBackground);
}

bool STrackLabelItem::IsOpaque() const
{
    const SColorMgr& palette = SColorMgr::Get();
    const auto opaque = [](const SColor& color) { return SDraw::JuceColor(color).isOpaque(); };
    // FillBackground may pick any of the three backgrounds, so one translucent colour among them
    // is enough to make the row not opaque.
    return opaque(GetTrackColor()) && opaque(palette.m_HeaderBackground) && opaque(palette.m_HeaderBackgroundMarked) &&
           opaque(palette.m_HeaderBackgroundSelected);
}

bool STrackLabelItem::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    if (track == nullptr)
        return false;
    // The flags are tested independently, so one notice that carries several changes gets every
    // matching refresh.
    if (track == GetTrack().get())
    {
        if ((flags.m_Flags & SSeqTrackBase::kChangeEnabled) != 0)
        {
            UpdateButtonStates();
            // Muting or soloing one track changes how the other rows look.
            if (STimelineViewInfo* pane = GetHeaderPane())
                pane->Invalidate();
        }
        if ((flags.m_Flags & SSeqTrackBase::kChangeName) != 0)
        {
            Invalidate();
            if (GetLaneItem() != nullptr)
                GetLaneItem()->Invalidate();
            UpdateButtonStates();
        }
        if (STrackChange::Has(flags, STrackChange::kElementContent))
            InvalidateMixBarGraph(true);
        // Last: a removed track's header is gone afterwards.
        return STimelineLabelItem::TrackChanged(track, flags);
    }
    if (m_pVolumeTrack != nullptr && track == m_pVolumeTrack.get())
    {
        // Point edits alone alter the drawn level. Other changes of the volume track are still
        // reported as handled.
        if (STrackChange::Has(flags, STrackChange::kPointEdits))
            InvalidateMixBarGraph(true);
        return true;
    }
    return false;
}

void STrackLabelItem::SizeTrack(bool enlarge)
{
    if (enlarge)
        OnExpandTrack();
    else
        SetNewHeight(GetMinHeight(), false);
}

void STrackLabelItem::OnExpandTrack()
{
    const SViewExtras* extras = GetViewExtras();
    long height = extras != nullptr ? static_cast<long>(extras->GetTrackHeight()) : GetHeight();
    // A stored height equal to the minimum would make expanding invisible and leave IsTrackSized()
    // false; a minimum of 67 becomes 72.
    if (height == GetMinHeight())
        height += 5;
    SetNewHeight(height, false);
}

void STrackLabelItem::GetMixBarGraphRect(SRect& rect) const
{
    // Of the incoming rectangle only the left edge is used; the vertical place comes from the row
    // itself. Left 0, top 0 and height 67 give 33 to 51 across and 24 to 42 down.
    const long left = rect.Left();
    const long middle = GetTop() + GetHeight() / 2;
    rect = SRect(left + kBarGraphLeft, middle - 9, left + kBarGraphLeft + kBarGraphSize, middle + 9);
}

void STrackLabelItem::PlayheadPosChange(const STime& time)
{
    // The time is kept before the early return, so drawing uses the current playhead even while
    // the header has no lane.
    m_PlayheadTime = time;
    if (GetTrack() == nullptr || GetLaneItem() == nullptr)
        return;
    m_lPlayheadPos = GetLaneItem()->GetPos(time);
    // Time steps that stay within the same pixel cause no repaint. The drawn position starts at
    // -1, so the first position at 0 or beyond does.
    if (m_lPlayheadPos != m_lDrawnPlayheadPos)
    {
        m_lDrawnPlayheadPos = m_lPlayheadPos;
        InvalidateMixBarGraph(false);
    }
}

void STrackLabelItem::InvalidateMixBarGraph(bool) const
{
    SRect box = GetItemRect();
    GetMixBarGraphRect(box);
    // Level lines can lie on the box's edge, as the group's first line does at Top() + Height();
    // the extra pixel covers them.
    box.InflateRect(1, 1);
    InvalidateRect(box);
    // False keeps the parent from passing the repaint down to its rows, which would come straight
    // back here.
    if (auto* parent = dynamic_cast<const STrackLabelItem*>(GetParentHeader()))
        parent->InvalidateMixBarGraph(false);
}

void STrackLabelItem::DrawLevelLine(SDraw& draw, const SRect& box, long y, long length, bool frame)
{
    const SColorMgr& palette = SColorMgr::Get();
    // In a box from 33 to 51 a length of 13 draws the level from 33 to 46 and the background from
    // 46 to 51. Length 0 leaves background alone, and full width leaves no background.
    const long split = box.Left() + length;
    if (length > 0)
        draw.Line(box.Left(), y, split, y, frame ? palette.m_BarGraphFrame : palette.m_BarGraphLevel);
    if (split < box.Right())
        draw.Line(split, y, box.Right(), y, palette.m_BarGraphBackground);
}
