// The sound engine's mirror of the model: the session built from the master track, and each
// track's clips, fades, gains and automation copied into its engine track.
//
// A layer track (usage Audio with its own cue-layer file, under a group) becomes a child of
// its parent's engine group track; any other audio track a track of the session. A track's
// copy reads its clips through a fresh clip iterator, makes one region per clip, puts the
// clip envelopes on the track's fade curve, its volume automation (for a layer, the mix
// written into it) on its volume curve and its pan automation on its pan curve, then smooths
// the cuts between regions.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/device/CDeviceManager.h"
#include "engine/export/CExportWriters.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CAudioFileProbe.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/session/CAudioGroupTrack.h"
#include "engine/session/CAudioRegion.h"
#include "engine/session/CAudioSession.h"
#include "engine/video/CVideoPlayer.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/log/SLogFile.h"
#include "library/manager/SBlacklistDriver.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/sound/SSoundClipIterator.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

bool SJuceSoundEngine::m_editSmoothingEnabled = true;

namespace
{
// The engine's session rate: the model's times become frames of it.
constexpr int kSessionRate = 48000;
// Within this many frames two regions continue each other (no cut to smooth).
constexpr juce::int64 kContinuityFrames = 2;

void Log(const char* text)
{
    SLogFile::Get()->Log(text);
}

// A gain the engine takes: outside 0 to 2 it plays at unity.
float EngineGain(float gain)
{
    return gain < 0.0f || gain > 2.0f || std::isnan(gain) ? 1.0f : gain;
}

// A model time as frames of the rate, floor(rate × seconds + 0.5), never below 0.
juce::uint64 Frames(const STime& time, long rate)
{
    const long frames = time.GetNearestSample(rate);
    return frames > 0 ? static_cast<juce::uint64>(frames) : 0;
}

// The track's volume automation, without making one: the copy never changes the model.
SParamTrack* FindVolumeTrack(const SSeqTrack& track)
{
    for (const std::shared_ptr<SSeqTrackBase>& child : track.GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsageVolume) != 0)
            if (auto* volume = dynamic_cast<SParamTrack*>(child.get()))
                return volume;
    return nullptr;
}

// A pan the engine takes: outside -1 to +1 it plays at the centre.
float EnginePan(float pan)
{
    return pan < -1.0f || pan > 1.0f || std::isnan(pan) ? 0.0f : pan;
}

// The track's pan automation; null when it has none (the engine then leaves the track as it is).
SParamTrack* FindPanTrack(const SSeqTrack& track)
{
    for (const std::shared_ptr<SSeqTrackBase>& child : track.GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsagePan) != 0 && (child->GetUsage() & SSeqTrackBase::eUsageParam) != 0)
            if (auto* pan = dynamic_cast<SParamTrack*>(child.get()))
                return pan;
    return nullptr;
}

// The group track of the session that holds the track as a child; null for a track of the session.
CAudioGroupTrack* GroupHolding(const CAudioSession& session, const CAudioTrack* track)
{
    for (int t = 0; t < session.numTracks(); ++t)
    {
        CAudioTrack* candidate = session.getTrack(t);
        if (!candidate->isGroupTrack())
            continue;
        auto* group = static_cast<CAudioGroupTrack*>(candidate);
        for (int c = 0; c < group->numChildren(); ++c)
            if (group->getChild(c) == track)
                return group;
    }
    return nullptr;
}

bool IsLayer(SSeqTrack* track)
{
    return track->IsLayerTrack() && track->GetParentTrack() != nullptr;
}
} // namespace

SJuceSoundEngine::SJuceSoundEngine(SSeqTrack* master)
    : SSoundEngineBase(-1.0), m_pBlacklist(std::make_unique<SBlacklistDriver>()), m_pMixer(std::make_unique<CMixer>()),
      m_pMaster(master)
{
    Log("Sound engine create...");
    Log("Sound engine mixer create");
    // Each driver is recorded around its probe: one that takes the program down is skipped
    // from the next start on, and the start-up notice names it.
    m_pMixer->deviceManager().setBlacklist(m_pBlacklist.get());
    m_pMixer->init(true);
    Log("Sound engine mixer dev setup create");
    int error = 0;
    m_pMixer->showDeviceSetup(error);
    Log("Sound engine session create");
    auto session = std::make_unique<CAudioSession>();
    Log("Sound engine session sample rate create");
    session->setSampleRate(kSessionRate, error);
    Log("Sound engine session set create");
    m_Sessions.push_back(std::move(session));
    Log("Sound engine mixer set");
    m_pMixer->setSession(m_Sessions.front().get(), error);
    m_editSmoothingEnabled = true;
    m_fVideoVolume = 1.0f;
    Log("Sound engine create done");
}

void SJuceSoundEngine::DeleteSessions()
{
    while (!m_Sessions.empty())
        m_Sessions.pop_back(); // last first
}

bool SJuceSoundEngine::canReadAudioFile(const SFileSpec& file, unsigned long& rate, unsigned long long& length,
                                        unsigned short& channels, unsigned short& bitsUnused, int& error)
{
    if (!CSoundEngineUtil::isStarted())
        CSoundEngineUtil::startApp();
    // Library files ("SDTW") are read through the in-memory stream; the file stays as it is.
    return CAudioFileProbe::canReadAudioFile(file, rate, length, channels, bitsUnused, error);
}

short SJuceSoundEngine::ExportFile(const SFileSpec& target, const CExportOptions& options)
{
    CExportRange range;
    range.leftEdgeFrame = Frames(GetLeftEdgeOffset(), kSessionRate);
    range.startFrame = Frames(m_LocateTime, kSessionRate);
    range.lengthFrames = Frames(m_ProjectLength, kSessionRate);
    CExportWriters writers(GetRenderer(), range);
    return writers.exportFile(target, options);
}

void SJuceSoundEngine::OnDocumentOpened(bool somethingSoloing)
{
    // 1. Everything of the last session goes.
    m_bSomethingSoloing = somethingSoloing;
    StopEngine();
    m_pMixer->clearEngine(true);
    m_pMixer->deleteVideoSoundtrack();
    m_pMixer->videoPlayer().close();
    m_pMixer->closeSession(true);
    DeleteSessions();

    // 2. A new session at the engine's rate.
    int error = 0;
    auto session = std::make_unique<CAudioSession>();
    session->setSampleRate(kSessionRate, error);
    m_Sessions.push_back(std::move(session));
    m_pMixer->setSession(m_Sessions.front().get(), error);

    // 3. The master track alone, or its group and audio tracks at every depth.
    if (m_pMaster != nullptr)
    {
        if (m_pMaster->IsUsage(SSeqTrackBase::eUsageAudio))
            OnTrackAdded(m_pMaster, false);
        else
        {
            SSeqTrack::TrackList tracks;
            m_pMaster->GetChildTracks(tracks,
                                      static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup |
                                                                             SSeqTrackBase::eUsageAudio),
                                      SSeqTrackBase::eTrackSearchAny, true);
            for (const std::shared_ptr<SSeqTrackBase>& child : tracks)
                if (auto* track = dynamic_cast<SSeqTrack*>(child.get()))
                    OnTrackAdded(track, false);
        }
    }

    // 4. The mixer starts on the new session.
    m_pMixer->reinit(true);
}

void SJuceSoundEngine::OnDocumentSwitchCurrent()
{
    StopEngine();
    m_pMixer->clearEngine(true);
    m_pMixer->deleteVideoSoundtrack();
    m_pMixer->videoPlayer().close();
}

void SJuceSoundEngine::ClearForLiveEdit()
{
    if (m_bEngineCleared)
        return;
    m_bEngineCleared = true;
    StopEngine();
    m_pMixer->clearEngine(true);
}

void SJuceSoundEngine::ReinitSoundEngine()
{
    m_bEngineCleared = false;
    m_pMixer->reinit(true);
}

void SJuceSoundEngine::OnTrackAdded(SSeqTrack* track, bool live)
{
    if (track == nullptr || m_Sessions.empty())
        return;
    if (live)
        ClearForLiveEdit();
    CAudioSession* first = m_Sessions.front().get();
    if (IsLayer(track))
    {
        SSeqTrack* parent = track->GetParentTrack();
        CAudioGroupTrack* group = getOrCreateGroupTrack(parent);
        if (group == nullptr)
            return;
        const juce::ScopedLock lock(first->getLock());
        copyTrack(parent, group, first);
        CAudioTrack* child = group->createTrack(track);
        copyTrack(track, child, first);
        group->setNumChannels();
        return;
    }
    if (!track->IsUsage(SSeqTrackBase::eUsageAudio))
        return;
    const juce::ScopedLock lock(first->getLock());
    if (CAudioTrack* engineTrack = first->createTrack(track))
        copyTrack(track, engineTrack, first);
}

CAudioGroupTrack* SJuceSoundEngine::getOrCreateGroupTrack(SSeqTrack* parent)
{
    if (m_Sessions.empty())
        return nullptr;
    for (const auto& session : m_Sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        for (int t = 0; t < session->numTracks(); ++t)
        {
            CAudioTrack* track = session->getTrack(t);
            if (track->ownerKey() == parent)
            {
                if (track->isGroupTrack())
                    return static_cast<CAudioGroupTrack*>(track);
                t = session->numTracks(); // the first track of the key decides
            }
        }
    }
    CAudioSession* first = m_Sessions.front().get();
    const juce::ScopedLock lock(first->getLock());
    return first->createGroupTrack(parent);
}

bool SJuceSoundEngine::copyTrack(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session)
{
    if (track == nullptr || engineTrack == nullptr || session == nullptr)
        return false;
    const long rate = session->sampleRate();

    // 1. Name, mute and solo; the old regions are taken off and the clip gains go.
    engineTrack->setName(juce::String::fromUTF8(Utf8(track->GetName()).c_str()));
    engineTrack->setMute(!track->IsEnabled());
    engineTrack->setSolo(track->IsSolo());
    // A live edit copies the whole track again, mostly to the same files: an old region open
    // on the next clip's file is placed anew instead of a region made and its file looked up.
    // The ones left over go when the copy ends.
    std::vector<std::unique_ptr<CAudioRegion>> previous = engineTrack->takeRegions();
    size_t nextPrevious = 0;
    engineTrack->destroyFadeCurve();

    // 2. A fresh iterator over the track's clips, snapped to the session's frames.
    SSoundClipIterator clips;
    clips.SetAssemblySRate(rate);
    clips.Initialize(track, 2);
    clips.OnUpdateClips();
    clips.SeekPosition(0.0);

    // 3. One region per clip.
    bool result = true;
    juce::int64 previousTrackEnd = 0;
    juce::int64 previousSourceEnd = 0;
    SSoundClip* listClip = nullptr;
    SSoundClip* clip = nullptr;
    // A track's clips mostly come from one file: its path is worked out once per run of clips.
    const SSoundFile* pathFile = nullptr;
    juce::String path;
    while (clips.GetNextClip(&listClip, &clip, nullptr) == SSoundClipIterator::eClipHandedOut)
    {
        if (clip == nullptr || clip->GetSourceFile() == nullptr)
            continue;
        const SSoundFile* file = clip->GetSourceFile();
        const long fileRate = file->GetSampleRate() > 0 ? file->GetSampleRate() : rate;

        if (file != pathFile)
        {
            path = juce::String::fromUTF8(file->GetFile().GetNativePath().c_str());
            pathFile = file;
            // The old regions hold the text of the copy before. Taken from them, the path is
            // one shared text, which compares at once; two equal texts compare letter by letter.
            if (nextPrevious < previous.size() && previous[nextPrevious]->filepath() == path)
                path = previous[nextPrevious]->filepath();
        }
        std::unique_ptr<CAudioRegion> made;
        if (nextPrevious < previous.size() && previous[nextPrevious]->session() == session
            && previous[nextPrevious]->hasReader() && previous[nextPrevious]->filepath() == path)
        {
            // What a new region has once its file is open: no fades, no crossfades.
            made = std::move(previous[nextPrevious++]);
            made->setFadeInLen(0);
            made->setFadeOutLen(0);
            made->setXFadeIn(false);
            made->setXFadeOut(false);
        }
        else
        {
            made = std::make_unique<CAudioRegion>(session);
        }
        made->setOwnerKey(listClip);
        CAudioRegion* region = engineTrack->addRegion(std::move(made));
        int error = 0;
        region->setBlockSize(session->blockSize());
        region->setSampleRate(static_cast<int>(rate), error);

        if (path != region->filepath() && !region->setFilepath(path, error))
        {
            result = false; // the track keeps the regions made so far
            break;
        }
        engineTrack->setNumChannels();

        const juce::uint64 trackStart = Frames(clip->GetDestination(), rate);
        region->setTrackStart(trackStart);
        region->setFileStart(Frames(clip->GetSourceRange().GetStart(), fileRate));
        const juce::uint64 stop = Frames(clip->GetStop(), rate);
        const juce::uint64 trackLength = stop > trackStart ? stop - trackStart : 0;
        const juce::uint64 length =
            fileRate == rate ? trackLength
                             : static_cast<juce::uint64>(std::floor(static_cast<double>(fileRate) / static_cast<double>(rate) *
                                                                        static_cast<double>(trackLength) +
                                                                    0.05));
        region->setLen(length);

        // Fades and gains of the clip's envelope.
        const SEnvelope& envelope = clip->GetEnvelope();
        CGainCurve& gains = engineTrack->fadeCurve();
        const juce::uint64 clipEnd = trackStart + trackLength;
        if (envelope.IsCrossfade())
        {
            region->setFadeInLen(Frames(envelope.GetFadeIn(), fileRate));
            region->setFadeOutLen(Frames(envelope.GetFadeOut(), fileRate));
        }
        else if (envelope.IsActive())
        {
            const double fadeIn = envelope.GetFadeIn().GetSeconds();
            const double fadeOut = envelope.GetFadeOut().GetSeconds();
            if (std::fabs(fadeIn) <= 1e-5 && std::fabs(fadeOut) <= 1e-5)
            {
                gains.addPoint(trackStart, EngineGain(envelope.GetFirstMidLevel()));
                gains.addPoint(clipEnd, EngineGain(envelope.GetSecondMidLevel()));
            }
            else
            {
                if (fadeIn > 1e-5)
                {
                    gains.addPoint(trackStart, EngineGain(envelope.GetStartLevel()));
                    gains.addPoint(trackStart + Frames(envelope.GetFadeIn(), rate), EngineGain(envelope.GetFirstMidLevel()));
                }
                if (fadeOut > 1e-5)
                {
                    const juce::uint64 fadeFrames = Frames(envelope.GetFadeOut(), rate);
                    gains.addPoint(clipEnd > fadeFrames ? clipEnd - fadeFrames : 0,
                                   EngineGain(envelope.GetSecondMidLevel()));
                    gains.addPoint(clipEnd, EngineGain(envelope.GetEndLevel()));
                }
            }
        }
        else
        {
            gains.addPoint(trackStart, 1.0f);
            gains.addPoint(clipEnd, 1.0f);
        }

        // Near misses between clips that should join are worth a line in the log.
        const auto start = static_cast<juce::int64>(region->trackStart());
        const auto fileStart = static_cast<juce::int64>(region->fileStart());
        const auto name = [file] { return file->GetFile().GetJuceFile().getFileName().toStdString(); };
        char line[512];
        if (const juce::int64 gap = std::llabs(start - previousTrackEnd); gap >= 1 && gap <= 4)
        {
            std::snprintf(line, sizeof line, "File %s: clip end %ld, next start %ld", name().c_str(),
                          static_cast<long>(previousTrackEnd), static_cast<long>(start));
            Log(line);
        }
        if (const juce::int64 gap = std::llabs(fileStart - previousSourceEnd); gap >= 1 && gap <= 4)
        {
            std::snprintf(line, sizeof line, "File %s: source end %ld, next start %ld", name().c_str(),
                          static_cast<long>(previousSourceEnd), static_cast<long>(fileStart));
            Log(line);
        }
        previousTrackEnd = start + static_cast<juce::int64>(region->len());
        previousSourceEnd = fileStart + static_cast<juce::int64>(region->length());
    }

    // 4. The volume and pan automation, the smoothing of cuts and the default crossfades.
    if (result)
    {
        result = copyTrackVolume(track, engineTrack, session);
        copyTrackPan(track, engineTrack, session);
        engineTrack->setNumChannels(); // a mono track that its pan spreads delivers two channels
        if (m_editSmoothingEnabled)
            applyEditSmoothing(engineTrack);
        engineTrack->setDefaultXFades();
    }
    return result;
}

bool SJuceSoundEngine::copyTrackVolume(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session)
{
    if (track == nullptr || engineTrack == nullptr)
        return false;
    engineTrack->destroyVolumeCurve();
    SParamTrack* volume = FindVolumeTrack(*track);
    if (volume == nullptr || (m_bSomethingSoloing && !track->IsSolo()) || (!track->IsEnabled() && !track->IsSolo()) ||
        volume->GetNumParams() == 0)
        return true;
    const long rate = session != nullptr ? session->sampleRate() : kSessionRate;
    for (unsigned long n = 0; n < volume->GetNumParams(); ++n)
    {
        const SParamPtr point = volume->GetParam(n);
        const auto* value = dynamic_cast<const SParam*>(point.get());
        if (value == nullptr)
            continue;
        engineTrack->volumeCurve().addPoint(Frames(point->GetStart(false), rate), EngineGain(value->GetValue()));
    }
    return true;
}

bool SJuceSoundEngine::copyTrackPan(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session)
{
    if (track == nullptr || engineTrack == nullptr)
        return false;
    // Unlike volume, pan is copied for every track, heard or not: it changes the channels a
    // mono track delivers, and those must not follow solo and mute, which change while playing.
    engineTrack->destroyPanCurve();
    SParamTrack* pan = FindPanTrack(*track);
    if (pan == nullptr)
        return true;
    const long rate = session != nullptr ? session->sampleRate() : kSessionRate;
    for (unsigned long n = 0; n < pan->GetNumParams(); ++n)
    {
        const SParamPtr point = pan->GetParam(n);
        const auto* value = dynamic_cast<const SParam*>(point.get());
        if (value == nullptr)
            continue;
        engineTrack->panCurve().addPoint(Frames(point->GetStart(false), rate), EnginePan(value->GetValue()));
    }
    return true;
}

void SJuceSoundEngine::applyEditSmoothing(CAudioTrack* engineTrack)
{
    const juce::uint64 smoothing =
        m_Sessions.empty() ? 480 : static_cast<juce::uint64>(m_Sessions.front()->sampleRate() / 1000);
    const int count = engineTrack->numRegions();
    if (count == 0)
        return;
    auto fadeIn = [smoothing](CAudioRegion* region) {
        if (region->fadeInLen() == 0)
            region->setFadeInLen(smoothing);
    };
    auto fadeOut = [smoothing](CAudioRegion* region) {
        if (region->fadeOutLen() == 0)
            region->setFadeOutLen(smoothing);
    };
    fadeIn(engineTrack->getRegion(0));
    for (int i = 0; i + 1 < count; ++i)
    {
        CAudioRegion* a = engineTrack->getRegion(i);
        CAudioRegion* b = engineTrack->getRegion(i + 1);
        const auto trackEnd = static_cast<juce::int64>(a->trackStart() + a->len());
        const auto sourceEnd = static_cast<juce::int64>(a->fileStart() + a->length());
        const bool continuous = std::llabs(trackEnd - static_cast<juce::int64>(b->trackStart())) <= kContinuityFrames &&
                                std::llabs(sourceEnd - static_cast<juce::int64>(b->fileStart())) <= kContinuityFrames;
        if (!continuous)
        {
            fadeOut(a);
            fadeIn(b);
        }
    }
    fadeOut(engineTrack->getRegion(count - 1));
}

void SJuceSoundEngine::OnTrackDeleted(SSeqTrack* track)
{
    ClearForLiveEdit();
    for (const auto& session : m_Sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        if (session->deleteTrack(track))
            return;
    }
}

void SJuceSoundEngine::OnTrackPropChanged(SSeqTrack* track, bool somethingSoloing)
{
    m_bSomethingSoloing = somethingSoloing;
    if (CAudioTrack* engineTrack = trackFromQvrTrack(track))
    {
        const juce::ScopedLock lock(engineTrack->session()->getLock());
        engineTrack->setSolo(track->IsSolo());
        engineTrack->setMute(!track->IsEnabled());
    }
}

void SJuceSoundEngine::OnTrackElementsChanged(SSeqTrack* track, bool live)
{
    if (m_Sessions.empty())
        return;
    CAudioTrack* engineTrack = trackFromQvrTrack(track);
    if (engineTrack == nullptr)
        return;
    if (live && !m_bEngineCleared)
    {
        m_bEngineCleared = true;
        m_pMixer->clearEngine(true);
    }
    CAudioSession* first = m_Sessions.front().get();
    const juce::ScopedLock lock(first->getLock());
    copyTrack(track, engineTrack, first);
}

void SJuceSoundEngine::OnVolumeChanged(SSeqTrack* track)
{
    if (m_Sessions.empty())
        return;
    if (CAudioTrack* engineTrack = trackFromQvrTrack(track))
    {
        CAudioSession* first = m_Sessions.front().get();
        const juce::ScopedLock lock(first->getLock());
        copyTrackVolume(track, engineTrack, first);
    }
}

void SJuceSoundEngine::OnPanChanged(SSeqTrack* track)
{
    if (m_Sessions.empty())
        return;
    CAudioTrack* engineTrack = trackFromQvrTrack(track);
    if (engineTrack == nullptr)
        return;
    CAudioSession* first = m_Sessions.front().get();
    bool relaid = false;
    {
        const juce::ScopedLock lock(first->getLock());
        const unsigned before = first->numChannels();
        copyTrackPan(track, engineTrack, first);
        engineTrack->setNumChannels();
        if (CAudioGroupTrack* group = GroupHolding(*first, engineTrack))
            group->setNumChannels();
        relaid = first->numChannels() != before;
    }
    // A mono track that its pan now spreads over two channels (or no longer does) changed the
    // session's layout: the mixer lays out its rings again, keeping position and play state.
    // After a live edit the engine is cleared and its reinitialisation is still to come.
    if (relaid && !m_bEngineCleared)
        m_pMixer->reinit(true);
}

void SJuceSoundEngine::OnFileClosed(const SSoundFile* file)
{
    if (file == nullptr)
        return;
    const juce::String path = juce::String::fromUTF8(file->GetFile().GetNativePath().c_str());
    for (const auto& session : m_Sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        session->readerPool().releaseReaderFor(path);
    }
}

CAudioTrack* SJuceSoundEngine::trackFromQvrTrack(SSeqTrack* track)
{
    for (const auto& session : m_Sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        for (int t = 0; t < session->numTracks(); ++t)
            if (session->getTrack(t)->ownerKey() == track)
                return session->getTrack(t);
    }
    for (const auto& session : m_Sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        for (int t = 0; t < session->numTracks(); ++t)
        {
            CAudioTrack* candidate = session->getTrack(t);
            if (!candidate->isGroupTrack())
                continue;
            auto* group = static_cast<CAudioGroupTrack*>(candidate);
            for (int c = 0; c < group->numChildren(); ++c)
                if (group->getChild(c)->ownerKey() == track)
                    return group->getChild(c);
        }
    }
    return nullptr;
}
