// A sequence track's part of its `SeqTrack` node: the hit-file mark, the source file and the
// child tracks; and the conversion of the mood markers of version-100 files into mix points.
#include "sequence/tracks/SSeqTrack.h"

#include <vector>

#include "sequence/groups/SElementGroup.h"
#include "sequence/mix/SElementMixLegacy.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
const SString kHitFileAttribute(u"hitFile");
const SString kSeqTrackXmlSoundFileIndexValue(u"SoundFileIndex");
const SString kCueIdValue(u"CueID");
const SString kSeqTrackXmlSeqTrackNode(u"SeqTrack");
const SString kSeqTrackXmlClassAttribute(u"class");
const SString kSeqTrackXmlHere;

/** The version whose files keep mood markers on a track of their own. */
constexpr unsigned long kMoodMarkerVersion = 100;

/** Preview tracks (a preview Group or Audio track) are never saved. */
bool IsPreviewTrack(std::uint32_t usage)
{
    const std::uint32_t kind = usage & SSeqTrackBase::kUsageCopyMask;
    return kind == (SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageGroup)
        || kind == (SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageAudio);
}

/** The sources of a track's elements and of their mix tracks. */
void AddElementSoundFiles(const SSeqTrackEdit& track, std::set<const SSoundFile*>& out)
{
    for (const SElementPtr& element : track.GetElementList())
    {
        if (element->GetSourceFile() != nullptr)
            out.insert(element->GetSourceFile());
        if (const auto* group = dynamic_cast<const SElementGroup*>(element.get()))
            if (const SMixTrack* mix = group->GetMixTrackAsMix(); mix != nullptr && mix->GetSourceFile() != nullptr)
                out.insert(mix->GetSourceFile());
    }
}
} // namespace

void SSeqTrack::GetSavedSoundFiles(std::set<const SSoundFile*>& out) const
{
    if (IsPreviewTrack(GetUsage()))
        return;
    if (m_pSourceFile != nullptr)
        out.insert(m_pSourceFile);
    AddElementSoundFiles(*this, out);
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
    {
        if (const auto* tree = dynamic_cast<const SSeqTrack*>(child.get()))
            tree->GetSavedSoundFiles(out);
        else if (const auto* elements = dynamic_cast<const SSeqTrackEdit*>(child.get()))
            AddElementSoundFiles(*elements, out);
    }
}

bool SSeqTrack::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                          bool nested)
{
    if (IsPreviewTrack(GetUsage()))
        return true;
    if (xml == nullptr || node == nullptr)
        return false;
    DOMNode* const previous = xml->GetDefaultNode();
    const auto finish = [&](DOMNode* track, bool result) {
        xml->SetDefaultNode(nested && track != nullptr ? track : previous);
        return result;
    };

    if (!load)
    {
        if (!SSeqTrackEdit::Serialize(false, xml, node, files, version, true))
            return finish(nullptr, false);
        DOMNode* const track = xml->GetDefaultNode();
        xml->SetAttributeBool(kHitFileAttribute, m_bHitFile, kSeqTrackXmlHere);
        if (m_pSourceFile != nullptr)
            xml->SetValueString(SoundFileMapKeyOf(files, m_pSourceFile), kSeqTrackXmlSoundFileIndexValue);
        for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        {
            const bool ok = child->Serialize(false, xml, track, files, version, false);
            xml->SetDefaultNode(track);
            if (!ok)
                return finish(track, false);
        }
        return finish(track, true);
    }

    xml->SetDefaultNode(node);
    m_pSourceFile = files[xml->GetValueString(kSeqTrackXmlSoundFileIndexValue)];
    if (!SSeqTrackEdit::Serialize(true, xml, node, files, version, true))
        return finish(nullptr, false);
    ClearChildTracks();
    m_bHitFile = xml->GetAttributeBool(kHitFileAttribute, kSeqTrackXmlHere);
    // Each track's marks are written as they stood; a layer read later must not move the
    // group's (a disabled first layer would disable a group whose other layers play).
    const bool enabled = IsEnabled();
    const bool solo = IsSolo();

    std::vector<DOMNode*> childNodes;
    xml->Query(kSeqTrackXmlSeqTrackNode);
    xml->GetQueryResults(childNodes);
    std::shared_ptr<SSeqTrackBase> moodMarkers;
    for (DOMNode* childNode : childNodes)
    {
        // Mix tracks are read by their elements: a class that makes no track is skipped.
        const eTrackClass childClass = StringToSeqTrackClass(xml->GetAttributeString(kSeqTrackXmlClassAttribute, childNode));
        const std::shared_ptr<SSeqTrackBase> child = CreateChildTrack(childClass, eUsageNone, kAppend);
        if (child == nullptr)
            continue;
        const bool ok = child->Serialize(true, xml, childNode, files, version, false);
        xml->SetDefaultNode(node);
        if (!ok)
            return finish(node, false);
        if (version == kMoodMarkerVersion && child->IsUsage(eUsageMix))
            moodMarkers = child;
    }

    SSeqTrackBase::SetEnabled(enabled);
    SSeqTrackEdit::SetSolo(solo);

    if (moodMarkers != nullptr)
    {
        ConvertMoodMarkers(*moodMarkers);
        DetachChildTrack(moodMarkers);
    }

    const long cueId = xml->GetValueLong(kCueIdValue);
    if ((GetUsage() & kUsageCopyMask) == eUsageGroup && cueId > 0 && m_pSourceFile == nullptr)
        for (const auto& [key, file] : files)
            if (file != nullptr && file->GetCueID() == cueId)
            {
                m_pSourceFile = file;
                break;
            }
    return finish(node, true);
}

/*
    Each mood marker, in start order, sets the mix of the assembled cues and library blocks it
    covers: a cue that starts under the marker takes it on its first mix point; one that
    starts before it gets a new point at the marker's start. A cue that reaches the marker's
    end also takes its transition. Cues without a mix track are left alone.
*/
void SSeqTrack::ConvertMoodMarkers(const SSeqTrackBase& legacyTrack)
{
    SElementList markers;
    legacyTrack.GetElements(markers, SElementBase::eElementMixLegacy, SElementBase::eSearchAny);
    SElementList cues;
    GetElements(cues, SElementBase::eElementAudio, SElementBase::eSearchAny);

    for (const SElementPtr& element : markers)
    {
        const auto* marker = dynamic_cast<const SElementMixLegacy*>(element.get());
        if (marker == nullptr)
            continue;
        const auto mixNumber = static_cast<unsigned long>(marker->GetMixNumber());
        for (const SElementPtr& cue : cues)
        {
            const SElementBase::eElementType type = cue->GetType();
            if (type != SElementBase::eElementSmart && type != SElementBase::eElementBlock)
                continue;
            if (cue->GetStart() >= marker->GetEnd())
                break;
            auto* group = dynamic_cast<SElementGroup*>(cue.get());
            SMixTrack* mix = group != nullptr ? group->GetMixTrackAsMix() : nullptr;
            if (!(cue->GetEnd() > marker->GetStart()) || mix == nullptr)
                continue;

            SParamPtr point;
            if (cue->GetStart() >= marker->GetStart())
                point = mix->GetParam(0UL);
            else if (mix->AddParam(marker->GetStart(), mixNumber, false))
                point = mix->GetParam(marker->GetStart(), SParamTrackBase::eParamAt, false);
            auto* mixPoint = dynamic_cast<SMixParam*>(point.get());
            if (mixPoint == nullptr)
                continue;

            if (marker->IsCustom())
                mix->SetLayerInfo(*mixPoint, marker->GetMix(), mixNumber, true);
            else
                mix->SetToMixNumber(*mixPoint, mixNumber);
            if (cue->GetEnd() >= marker->GetEnd())
                mix->SetTransitionDuration(*mixPoint, marker->GetTransitionDuration());
        }
    }
}
