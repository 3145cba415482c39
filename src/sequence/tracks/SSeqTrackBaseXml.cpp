// The attributes and values of a project file's `SeqTrack` node that every track writes.
#include "sequence/tracks/SSeqTrackBase.h"

#include <vector>

namespace
{
const SString kSeqTrackBaseXmlSeqTrackNode(u"SeqTrack");
const SString kClassAttribute(u"class");
const SString kUsageValue(u"usage");
const SString kSeqTrackBaseXmlNameAttribute(u"name");
const SString kSeqTrackBaseXmlEnabledAttribute(u"enabled");
const SString kSeqTrackBaseXmlSelectedAttribute(u"selected");
const SString kSeqTrackBaseXmlLockedAttribute(u"locked");
const SString kViewExtrasNode(u"ViewExtras");
const SString kSeqTrackBaseXmlHere;

/** The usage values in the order they are written. */
const struct
{
    // One row serves both directions: saving tests the bit to write the text, loading matches the
    // text to set the bit. A usage without a row is neither written nor restored.
    SSeqTrackBase::eTrackUsage bit;
    const char16_t* text;
} kUsageNames[] = {
    {SSeqTrackBase::eUsageGroup, u"Group"},     {SSeqTrackBase::eUsageAudio, u"Audio"},
    {SSeqTrackBase::eUsageMarkers, u"Markers"}, {SSeqTrackBase::eUsageMix, u"Mix"},
    {SSeqTrackBase::eUsageParam, u"Param"},     {SSeqTrackBase::eUsageVolume, u"Volume"},
    {SSeqTrackBase::eUsagePan, u"Pan"},
};
} // namespace

// A class without a case is written as "UnknownType", which StringToSeqTrackClass turns into
// eTrackClassNone.
SString SSeqTrackBase::SeqTrackClassToString(eTrackClass trackClass)
{
    switch (trackClass)
    {
    case eTrackClassEdit: return SString(u"Edit");
    case eTrackClassSequence: return SString(u"Sequence");
    case eTrackClassParam: return SString(u"Param");
    case eTrackClassMix: return SString(u"Mix");
    default: return SString(u"UnknownType");
    }
}

SSeqTrackBase::eTrackClass SSeqTrackBase::StringToSeqTrackClass(const SString& text)
{
    // Mix tracks are read by the element that owns them, never as tracks of the tree.
    if (text == SString(u"Edit"))
        return eTrackClassEdit;
    if (text == SString(u"Sequence"))
        return eTrackClassSequence;
    if (text == SString(u"Param"))
        return eTrackClassParam;
    return eTrackClassNone;
}

// Works on the default node of xml, so Serialize makes the track's node the default before calling
// it.
void SSeqTrackBase::SerializeUsage(bool load, SXMLBase* xml)
{
    if (!load)
    {
        std::vector<SString> values;
        // A usage of eUsageGroup | eUsageAudio gives the two values "Group" and "Audio".
        for (const auto& usage : kUsageNames)
            if ((m_Usage & usage.bit) != 0)
                values.emplace_back(usage.text);
        // "None" has no row in kUsageNames, so on loading it matches nothing and the usage stays
        // eUsageNone.
        if (values.empty())
            values.emplace_back(u"None");
        xml->SetValueStrings(kUsageValue, values);
        return;
    }
    std::vector<SString> values;
    xml->GetValueStrings(kUsageValue, values);
    // Bits are gathered with OR, so the order of the values and repeats make no difference, and a
    // text without a row is skipped.
    std::uint32_t usage = eUsageNone;
    for (const SString& value : values)
        for (const auto& known : kUsageNames)
            if (value == SString(known.text))
                usage |= known.bit;
    SetUsage(static_cast<eTrackUsage>(usage));
}

// The meaning of node depends on the direction: saving creates a new SeqTrack node under it,
// loading reads from it as the track's own node. The class attribute is only written here, since
// the object being loaded already has its class.
bool SSeqTrackBase::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& /*files*/,
                              unsigned long version, bool nested)
{
    if (xml == nullptr || node == nullptr)
        return false;
    DOMNode* const previous = xml->GetDefaultNode();

    if (!load)
    {
        DOMNode* track = xml->CreateNodeWithAttribute(kSeqTrackBaseXmlSeqTrackNode, kClassAttribute, SeqTrackClassToString(m_Class), node);
        // The default node has not been set here yet, so this exit has nothing to restore.
        if (track == nullptr)
            return false;
        xml->SetDefaultNode(track);
        SerializeUsage(false, xml);
        xml->SetAttributeString(kSeqTrackBaseXmlNameAttribute, m_Name, kSeqTrackBaseXmlHere);
        xml->SetAttributeBool(kSeqTrackBaseXmlEnabledAttribute, m_bEnabled, kSeqTrackBaseXmlHere);
        xml->SetAttributeBool(kSeqTrackBaseXmlSelectedAttribute, m_bSelected, kSeqTrackBaseXmlHere);
        xml->SetAttributeBool(kSeqTrackBaseXmlLockedAttribute, m_bLocked, kSeqTrackBaseXmlHere);
        if (m_pViewExtras != nullptr)
        {
            m_pViewExtras->Serialize(false, xml, track, version);
            // Makes the track's node the default again whatever the view extras left there,
            // because a nested call returns with it in place.
            xml->SetDefaultNode(track);
        }
    }
    else
    {
        xml->SetDefaultNode(node);
        SerializeUsage(true, xml);
        SetName(xml->GetAttributeString(kSeqTrackBaseXmlNameAttribute, kSeqTrackBaseXmlHere));
        SetEnabled(xml->GetAttributeBool(kSeqTrackBaseXmlEnabledAttribute, kSeqTrackBaseXmlHere));
        SetSelected(xml->GetAttributeBool(kSeqTrackBaseXmlSelectedAttribute, kSeqTrackBaseXmlHere));
        // SSeqTrackEdit overrides this setter: going from unlocked to locked deselects the
        // elements the track already holds.
        SetLocked(xml->GetAttributeBool(kSeqTrackBaseXmlLockedAttribute, kSeqTrackBaseXmlHere));
        // Exists is tested first, so CreateViewExtras is not called for a track saved without view
        // extras.
        if (xml->Exists(kViewExtrasNode) && CreateViewExtras() != nullptr)
        {
            m_pViewExtras->Serialize(true, xml, node, version);
            xml->SetDefaultNode(node);
        }
        Changed(0, true);
    }

    // With nested set, the track's node stays the default after a successful call, and putting the
    // earlier one back is left to the caller.
    if (!nested)
        xml->SetDefaultNode(previous);
    return true;
}
