/*
 * Shows a track's volume at the playhead as a level line in its header, drawing nothing when the
 * track is not an SSeqTrack or the box misses the painted area.
 */
#include "timeline/headers/SAudioLabelItem.h"

#include "sequence/tracks/SSeqTrack.h"

SAudioLabelItem::SAudioLabelItem()
{
    SetType(kTimelineItemAudio);
    SetTopLevel(true);
    SetHeight(kMinHeight);
}

void SAudioLabelItem::DrawMiddle(SDraw& draw, const SRect& area) const
{
    DrawBarGraph(draw, area);
}

void SAudioLabelItem::DrawBarGraph(SDraw& draw, const SRect& area) const
{
    auto* track = dynamic_cast<SSeqTrack*>(GetTrack().get());
    SRect box = GetItemRect();
    GetMixBarGraphRect(box);
    if (track == nullptr || !box.Intersect(area))
        return;
    const float gain = track->GetVolumeAtTime(GetPlayheadTime());
    SBitFlags usage;
    track->GetLayerUsageUsageAtTime(usage, GetPlayheadTime());
    // Half height centres the line: top 10 and height 8 give y 14.
    DrawLevelLine(draw, box, box.Top() + box.Height() / 2, LevelLength(gain, box.Width()), (usage.m_Flags & 0x2) != 0);
}
