// What a sequence track answers about its layers: the layer tracks of its cue, their volume
// mix and layer usage at a time, and the marker times of the elements under it.
#include "sequence/tracks/SSeqTrack.h"

#include <algorithm>
#include <vector>

#include "assembly/blocking/SLayerMix.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** All 28 layer bits: every layer plays. */
constexpr std::uint32_t kAllLayers = 0x0FFFFFFF;

constexpr auto kGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);
} // namespace

void SSeqTrack::CreateLayerTracks()
{
    if (m_pSourceFile == nullptr)
        return;
    SetName(m_pSourceFile->GetDisplayName());
    for (const std::shared_ptr<SSoundFile>& layerFile : m_pSourceFile->GetCreateFileVector())
    {
        auto layer = std::make_shared<SSeqTrack>(eUsageAudio, layerFile.get());
        layer->SetName(layerFile->GetDisplayName());
        AddChildTrack(layer, kAppend);
    }
}

long SSeqTrack::GetLayerVolumeMixAtTime(SLayerMix& mix, const STime& t)
{
    long highest = 0;
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
    {
        auto* layer = dynamic_cast<SSeqTrack*>(child.get());
        if (layer == nullptr || !layer->IsUsage(eUsageAudio) || !layer->IsLayerTrack())
            continue;
        const long number = layer->GetLayerNumber();
        mix.SetLayerValue(static_cast<unsigned long>(number), layer->GetVolumeAtTime(t));
        highest = std::max(highest, number);
    }
    mix.SetLayerCount(static_cast<std::int32_t>(highest));
    return highest;
}

bool SSeqTrack::GetLayerUsageUsageAtTime(SBitFlags& out, const STime& t)
{
    out.m_Flags = kAllLayers;
    const SElementPtr element = GetElementAtTime(t);
    if (element == nullptr)
        return false;
    if (IsUsage(eUsageGroup))
    {
        // The block in effect: the first block box whose next block box starts after t, or
        // the last one. Other marks between two boxes (sections, beats) do not end a block.
        const STime d = t - element->GetStart();
        std::vector<const SParticle*> boxes;
        for (const SParticle& particle : element->GetParticles())
            if (particle.m_Type == SParticle::eParticleSlot)
                boxes.push_back(&particle);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (i + 1 == boxes.size() || boxes[i + 1]->m_Time > d)
            {
                out.m_Flags = static_cast<std::uint32_t>(boxes[i]->m_lNumber);
                return true;
            }
        return false;
    }
    if (IsUsage(eUsageAudio))
    {
        out.m_Flags = 0;
        return true;
    }
    return false;
}

/*
    Marker times are collected in passes over the elements of the Group and Audio children,
    edges first, then sections, blocks, bars and beats of the assembled cues and library
    blocks, so that where two kinds fall on one time the earlier pass's kind stays.
*/
void SSeqTrack::GetBeatTimes(SBeatTimeSet& out, unsigned long kinds, bool spaced, const STime& window)
{
    TrackList children;
    GetChildTracks(children, kGroupOrAudio, eTrackSearchAny, false);
    SElementList elements;
    for (const std::shared_ptr<SSeqTrackBase>& child : children)
        child->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);

    const auto enter = [&](const STime& t, eBeatData kind) {
        if (spaced)
        {
            const auto near = out.lower_bound({t - window, kind});
            if (near != out.end() && near->first <= t + window)
                return;
        }
        out.insert({t, kind});
    };

    if ((kinds & kBeatDataEdge) != 0)
        for (const SElementPtr& element : elements)
        {
            enter(element->GetStart(), kBeatDataEdge);
            enter(element->GetEnd(), kBeatDataEdge);
        }

    const struct
    {
        eBeatData kind;
        SParticle::eParticleType particle;
        bool secondFlagOnly;
    } passes[] = {
        {kBeatDataSection, SParticle::eParticleSection, false},
        {kBeatDataBlock, SParticle::eParticleSlot, false},
        {kBeatDataBar, SParticle::eParticleBeat, true},
        {kBeatDataBeat, SParticle::eParticleBeat, false},
    };
    for (const auto& pass : passes)
    {
        if ((kinds & pass.kind) == 0)
            continue;
        for (const SElementPtr& element : elements)
        {
            const SElementBase::eElementType type = element->GetType();
            if (type != SElementBase::eElementSmart && type != SElementBase::eElementBlock)
                continue;
            for (const SParticle& particle : element->GetParticles())
            {
                if (particle.m_Type != pass.particle || (pass.secondFlagOnly && !particle.m_bSecond))
                    continue;
                const STime t = element->GetStart() + particle.m_Time;
                if (t > element->GetEnd())
                    continue;
                enter(t, pass.kind);
            }
        }
    }
}
