// The part of a project file's `Element` node that every kind of element writes and reads.
#include "sequence/elements/SElementBase.h"

#include <cstdint>

#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
const SString kElementNode(u"Element");
const SString kTypeAttribute(u"type");
const SString kNameAttribute(u"name");
const SString kEnabledAttribute(u"enabled");
const SString kElementBaseXmlSelectedAttribute(u"selected");
const SString kElementBaseXmlStartValue(u"start");
const SString kFadeLeftValue(u"fadeLeft");
const SString kFadeRightValue(u"fadeRight");
const SString kVolumeValue(u"volume");
const SString kLengthValue(u"length");
const SString kElementBaseXmlDurationValue(u"duration");
const SString kFlagsValue(u"flags");
const SString kSoundFileIndexValue(u"SoundFileIndex");
const SString kElementBaseXmlHere;

/** The flag word as the signed 32-bit integer that "%d" writes. */
long FlagWordText(std::uint32_t word)
{
    // The signed cast makes a word with its top bit set negative: 0xFFFFFFFF is written as -1, and
    // the cast to uint32 on loading turns -1 back into the same 32 bits.
    return static_cast<long>(static_cast<std::int32_t>(word));
}
} // namespace

// False means a null argument or a node that could not be created; on loading, absent values are
// not reported. In both directions the element's node is still the default node on return.
bool SElementBase::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long /*version*/)
{
    if (xml == nullptr || node == nullptr)
        return false;
    const eElementType type = GetType();
    // The mask 7 is 1, 2 and 4 together, so a marker (8) and a legacy mix (16) give false here.
    const bool audio = (type & eElementAudio) != 0;

    if (!load)
    {
        DOMNode* element = xml->CreateNodeWithAttribute(kElementNode, kTypeAttribute, ElementTypeToString(type), node);
        if (element == nullptr)
            return false;
        xml->SetDefaultNode(element);
        xml->SetAttributeString(kNameAttribute, GetName(false), kElementBaseXmlHere);
        xml->SetAttributeBool(kEnabledAttribute, m_bEnabled, kElementBaseXmlHere);
        xml->SetAttributeBool(kElementBaseXmlSelectedAttribute, m_bSelected, kElementBaseXmlHere);
        xml->SetValueDouble(m_Start.GetSeconds(), kElementBaseXmlStartValue);
        if (m_LeftFade.GetSeconds() > STime::kTolerance)
            xml->SetValueDouble(m_LeftFade.GetSeconds(), kFadeLeftValue);
        if (m_RightFade.GetSeconds() > STime::kTolerance)
            xml->SetValueDouble(m_RightFade.GetSeconds(), kFadeRightValue);
        // Unity gain is left out. Loading then skips SetBlockVolume, so the element keeps the gain
        // it had, 1.0 when newly made.
        if (m_fGain != 1.0f)
            xml->SetValueDouble(static_cast<double>(m_fGain), kVolumeValue);
        if (audio)
        {
            xml->SetValueDouble(GetLength().GetSeconds(), kLengthValue);
            xml->SetValueDouble(GetDuration().GetSeconds(), kElementBaseXmlDurationValue);
            xml->SetValueLong(FlagWordText(m_FlagWord.m_Flags), kFlagsValue);
            // A file's own blocks need no index: they belong to the file. An element read with
            // an empty index and still without a source writes it as it was read.
            if (m_pSourceFile != nullptr && m_pTrack != &m_pSourceFile->GetBlockTrack())
                xml->SetValueString(SoundFileMapKeyOf(files, m_pSourceFile), kSoundFileIndexValue);
            else if (m_pSourceFile == nullptr && m_bEmptyFileIndex)
                xml->SetValueString(SString(), kSoundFileIndexValue);
        }
        return true;
    }

    xml->SetDefaultNode(node);
    SetName(xml->GetAttributeString(kNameAttribute, kElementBaseXmlHere));
    SetEnabled(xml->GetAttributeBool(kEnabledAttribute, kElementBaseXmlHere));
    SetSelected(xml->GetAttributeBool(kElementBaseXmlSelectedAttribute, kElementBaseXmlHere));
    SetStart(xml->GetValueDouble(kElementBaseXmlStartValue));
    // The fades are assigned directly because their setters clamp into 0..duration, and a new
    // element's duration is still 0 here: a fade of 2 s would become 0. SetDuration below repairs
    // fades that do not fit.
    m_LeftFade = xml->GetValueDouble(kFadeLeftValue);
    m_RightFade = xml->GetValueDouble(kFadeRightValue);
    if (audio || type == eElementMixLegacy)
    {
        if (audio)
        {
            const SString index = xml->GetValueString(kSoundFileIndexValue);
            SetSourceFile(files[index]);
            // An absent index and an empty one both read as empty text, so Exists tells them
            // apart. Only the empty one is remembered and written again while the element has no
            // source.
            m_bEmptyFileIndex = index.IsEmpty() && xml->Exists(kSoundFileIndexValue);
        }
        // Length and duration are restored separately and may differ. With length 3 s and duration
        // 4 s, the range end moves to start + 4 s once HandleChange runs for a timing or content
        // change.
        SetLength(xml->GetValueDouble(kLengthValue));
        SetDuration(xml->GetValueDouble(kElementBaseXmlDurationValue));
        // Assigned without SetFlags, so restoring the word raises no content change of its own.
        m_FlagWord.m_Flags = static_cast<std::uint32_t>(xml->GetValueLong(kFlagsValue));
    }
    if (xml->Exists(kVolumeValue))
        SetBlockVolume(static_cast<float>(xml->GetValueDouble(kVolumeValue)));
    // Fades and flag word bypassed their setters, so the mark makes the next GetParticles rebuild
    // from the loaded values.
    m_bParticlesStale = true;
    return true;
}
