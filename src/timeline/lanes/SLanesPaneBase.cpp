#include "timeline/lanes/SLanesPaneBase.h"

#include "foundation/prefs/SUserPrefs.h"
#include "timeline/lanes/STrackItem.h"

SLanesPaneBase::SLanesPaneBase() : m_bShowWave(SUserPrefs::Get()->GetShowWave()) {}

void SLanesPaneBase::OnShowWaveData()
{
    m_bShowWave = SUserPrefs::Get()->GetShowWave();
    Invalidate();
}

void SLanesPaneBase::WaveDataLoaded(SSoundFile* file)
{
    if (file == nullptr)
        return;
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio)
            continue;
        if (auto* lane = dynamic_cast<STrackItem*>(item))
            lane->WaveDataLoaded(file);
    }
}
