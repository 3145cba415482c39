#include "project/exporter/SJuceExportEngine.h"

#include "media/bridge/SJuceSoundEngine.h"
#include "project/export/SExportEngineOptions.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
/** Brings the clip lists of the track's tree up to date: a project just read from a file has
    its elements but has not built them yet, and the engine copies clips, not elements. */
void BuildClips(SSeqTrack& track)
{
    SSeqTrack::TrackList tracks;
    track.GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                         SSeqTrackBase::eTrackSearchAny, true);
    for (const auto& child : tracks)
        if (auto* elements = dynamic_cast<SSeqTrackEdit*>(child.get()))
            elements->BuildSoundClipVector();
}

class SJuceExportEngine : public SExportEngine
{
public:
    explicit SJuceExportEngine(const SExportEngineSetup& setup) : m_Engine(setup.track)
    {
        BuildClips(*setup.track);
        m_Engine.OnDocumentOpened(setup.solo);
        m_Engine.SetTime(setup.start, true);
        m_Engine.SetProjectLength(setup.length);
        m_Engine.SetMasterLevel(setup.masterLevel);
        m_Engine.SetLeftEdgeOffset(setup.leftEdge);
    }

    short ExportFile(const SFileSpec& target, const SExportSettings& settings) override
    {
        return m_Engine.ExportFile(target, MakeEngineExportOptions(settings));
    }

private:
    SJuceSoundEngine m_Engine;
};
} // namespace

std::unique_ptr<SExportEngine> SJuceExportEngineFactory::MakeEngine(const SExportEngineSetup& setup)
{
    if (setup.track == nullptr)
        return nullptr;
    return std::make_unique<SJuceExportEngine>(setup);
}
