#pragma once
// The lanes of a tab as a picture, for the roads that compare what a document shows before it is
// saved with what it shows once opened again.

#include "e2e/WindowRoadFixture.h"

#include <memory>

#include "assembly/sound/SWaveDataSummary.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"

/** The lanes viewport of a tab as it shows on the screen. */
inline juce::Image LanesPicture(SJuceTimelineView& tab)
{
    return Snapshot(tab.GetLanesViewport());
}

/** Whether the overview of the file and of each of its layers was asked for and is read (or given up on). */
inline bool OverviewRead(SSoundFile& file)
{
    const long status = file.GetOverview().GetStatus();
    if (file.IsOpened() && file.IsOverviewRequested() &&
        (status == SWaveDataSummary::eStatusNew || status == SWaveDataSummary::eStatusLoading))
        return false;
    if (file.NumberOfChildLayers() > 0)
        for (const std::shared_ptr<SSoundFile>& layer : file.GetCreateFileVector())
            if (layer != nullptr && !OverviewRead(*layer))
                return false;
    return true;
}

/**
    The lanes as they show once the waveforms they ask for are drawn: the overviews are read on
    the loader thread, so a picture taken at once may show a clip without its waveform.
*/
inline juce::Image SettledLanesPicture(SJuceTimelineView& tab)
{
    Snapshot(tab.GetLanesViewport()); // draws once, which asks for the overviews it lacks
    EXPECT_TRUE(PumpUntil([] {
        if (!SSoundFileMgr::Get()->IsLoaderStarted())
            return true;
        for (const std::shared_ptr<SSoundFile>& file : SSoundFileMgr::Get()->GetOpenFiles())
            if (file != nullptr && !OverviewRead(*file))
                return false;
        return true;
    })) << "the waveform overviews were not read within 60 s";
    SBroadcast::Get()->BroadcastAllWaiting();
    // What the timers still bring (the playhead drawn where the stopped transport left it):
    // the picture is taken once it no longer changes over a few ticks.
    juce::Image picture = LanesPicture(tab);
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        SBroadcast::Get()->BroadcastAllWaiting();
        juce::Image again = LanesPicture(tab);
        if (DifferingPixels(picture, again) == 0 || juce::Time::getMillisecondCounter() > deadline)
            return again;
        picture = again;
    }
}
