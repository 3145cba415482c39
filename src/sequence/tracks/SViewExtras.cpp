/*
 * Supplies the defaults of a track's view settings and moves the settings to and from XML. Reset,
 * IsDefault and the save branch of Serialize share the same constants and GetDefaultTrackHeight,
 * so a value the save leaves out comes back through the Reset that starts a load. The default
 * height depends on the parent track and the process-wide height type, so the parent has to be
 * attached before settings are reset, compared, loaded or saved.
 */
#include "sequence/tracks/SViewExtras.h"

#include <cmath>
#include <cstdio>

#include "foundation/log/SLogFile.h"
#include "foundation/xml/SXMLBase.h"
#include "sequence/tracks/SSeqTrack.h"

// Changing this leaves heights already stored in the objects alone but moves the default they are
// compared with: a plain audio track reset to 65 under type 1 no longer counts as default under
// type 2, where the default is 145, and its height is then written.
std::uint32_t SViewExtras::m_eHeightType = 1;

namespace
{
constexpr double kTolerance = 1e-5;

const SString kViewExtrasViewExtrasNode(u"ViewExtras");
const SString kProjectStart(u"ProjectStart");
const SString kProjectEnd(u"ProjectEnd");
const SString kProjectZoom(u"ProjectZoom");
const SString kTrackHeight(u"TrackHeight");
const SString kExpandTrack(u"ExpandTrack");
const SString kShowSubItems(u"ShowSubItems");
const SString kShowVolume(u"ShowVolume");
const SString kShowPan(u"ShowPan");

// With the tolerance of 1e-5 an end of 1800.000001 still counts as 1800, while 1800.0001 differs
// and is saved. A NaN compares false and so counts as the default.
bool ViewExtrasDiffers(double value, double byDefault) { return std::fabs(value - byDefault) > kTolerance; }

/** The height of a type, the normal one for a type outside 0 to 2. */
std::uint32_t ByType(std::uint32_t small, std::uint32_t normal, std::uint32_t large)
{
    switch (SViewExtras::m_eHeightType)
    {
    case 0: return small;
    case 2: return large;
    default: return normal;
    }
}

const char* Text(bool value) { return value ? "true" : "false"; }
} // namespace

std::uint32_t SViewExtras::GetDefaultTrackHeight(const SSeqTrackBase* track)
{
    if (track == nullptr)
        return 65;
    // Bits outside the mask have no influence on the height.
    const std::uint32_t usage = static_cast<std::uint32_t>(track->GetUsage()) & SSeqTrackBase::kUsageCopyMask;
    switch (usage)
    {
    case SSeqTrackBase::eUsageGroup: return ByType(67, 87, 167);
    case SSeqTrackBase::eUsageAudio:
    {
        // An audio track with a source file gets the lower set of heights, 45, 45 and 65; a track
        // that is not an SSeqTrack fails the cast and takes the ordinary 45, 65 and 145.
        const auto* sequence = dynamic_cast<const SSeqTrack*>(track);
        const bool layer = sequence != nullptr && sequence->GetSourceFile() != nullptr;
        return layer ? ByType(45, 45, 65) : ByType(45, 65, 145);
    }
    case SSeqTrackBase::eUsageVolume | SSeqTrackBase::eUsageParam: return ByType(45, 65, 145);
    // Preview tracks keep 45 under every height type.
    case SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageGroup:
    case SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageAudio: return 45;
    default: return 65;
    }
}

void SViewExtras::Reset()
{
    m_dProjectStart = kDefaultProjectStart;
    m_dProjectEnd = kDefaultProjectEnd;
    m_ulProjectZoom = kDefaultZoom;
    m_ulTrackHeight = GetDefaultTrackHeight(m_pParent);
    m_ulExpandTrack = kExpandUndecided;
    m_bShowSubItems = false;
    m_bShowVolume = false;
    m_bShowPan = false;
}

void SViewExtras::SetParentSeqTrack(SSeqTrackBase* track, bool reset)
{
    // The parent is set first because Reset derives the track height from it.
    m_pParent = track;
    if (reset)
        Reset();
}

std::unique_ptr<SViewExtrasBase> SViewExtras::Copy() const
{
    // The copy keeps the height but loses the track it was judged by: an 87 from a group track is
    // not default while unattached, where the default is 65. Attach it with reset false to keep
    // its values.
    auto copy = std::make_unique<SViewExtras>(*this);
    copy->m_pParent = nullptr;
    return copy;
}

bool SViewExtras::IsDefault() const
{
    return !ViewExtrasDiffers(m_dProjectStart, kDefaultProjectStart) && !ViewExtrasDiffers(m_dProjectEnd, kDefaultProjectEnd) &&
           m_ulProjectZoom == kDefaultZoom && m_ulTrackHeight == GetDefaultTrackHeight(m_pParent) &&
           m_ulExpandTrack == kExpandUndecided && !m_bShowSubItems && !m_bShowVolume && !m_bShowPan;
}

bool SViewExtras::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long)
{
    if (xml == nullptr || node == nullptr)
        return false;
    // Both branches below point the document at another default node, so the present one is handed
    // to this guard first.
    SStDefaultNode restore(xml, xml->GetDefaultNode());
    if (load)
    {
        // The track passes its own node; the values are the children of its ViewExtras node.
        DOMNode* extras = xml->FindOneOf(kViewExtrasViewExtrasNode, node);
        // Without such a child the given node is read directly, which also covers a track saved
        // with nothing but defaults.
        xml->SetDefaultNode(extras != nullptr ? extras : node);
        // Values absent from the XML must end up as defaults, not as whatever the object held
        // before.
        Reset();
        if (xml->Exists(kProjectStart))
            m_dProjectStart = xml->GetValueDouble(kProjectStart);
        if (xml->Exists(kProjectEnd))
            m_dProjectEnd = xml->GetValueDouble(kProjectEnd);
        if (xml->Exists(kProjectZoom))
            m_ulProjectZoom = static_cast<std::uint32_t>(xml->GetValueUnsignedLong(kProjectZoom));
        if (xml->Exists(kTrackHeight))
            m_ulTrackHeight = static_cast<std::uint32_t>(xml->GetValueUnsignedLong(kTrackHeight));
        if (xml->Exists(kExpandTrack))
            m_ulExpandTrack = static_cast<std::uint32_t>(xml->GetValueUnsignedLong(kExpandTrack));
        if (xml->Exists(kShowSubItems))
            m_bShowSubItems = xml->GetValueBool(kShowSubItems);
        if (xml->Exists(kShowVolume))
            m_bShowVolume = xml->GetValueBool(kShowVolume);
        if (xml->Exists(kShowPan))
            m_bShowPan = xml->GetValueBool(kShowPan);
        return true;
    }
    // Having nothing to write counts as success and leaves no empty node behind.
    if (IsDefault())
        return true;
    DOMNode* extras = xml->CreateNode(kViewExtrasViewExtrasNode, node);
    if (extras == nullptr)
        return false;
    xml->SetDefaultNode(extras);
    bool written = true;
    // In each of these lines the setter stands before "&& written", so one failed write does not
    // keep the later values from being written, yet the result still reports it.
    if (ViewExtrasDiffers(m_dProjectStart, kDefaultProjectStart))
        written = xml->SetValueDouble(m_dProjectStart, kProjectStart) && written;
    if (ViewExtrasDiffers(m_dProjectEnd, kDefaultProjectEnd))
        written = xml->SetValueDouble(m_dProjectEnd, kProjectEnd) && written;
    if (m_ulProjectZoom != kDefaultZoom)
        written = xml->SetValueUnsignedLong(m_ulProjectZoom, kProjectZoom) && written;
    if (m_ulTrackHeight != GetDefaultTrackHeight(m_pParent))
        written = xml->SetValueUnsignedLong(m_ulTrackHeight, kTrackHeight) && written;
    if (m_ulExpandTrack != kExpandUndecided)
        written = xml->SetValueUnsignedLong(m_ulExpandTrack, kExpandTrack) && written;
    if (m_bShowSubItems)
        written = xml->SetValueBool(true, kShowSubItems) && written;
    if (m_bShowVolume)
        written = xml->SetValueBool(true, kShowVolume) && written;
    if (m_bShowPan)
        written = xml->SetValueBool(true, kShowPan) && written;
    return written;
}

SString SViewExtras::Describe() const
{
    char line[512];
    // Output longer than the buffer is cut off, still null-terminated.
    std::snprintf(line, sizeof line,
                  "Project Start = %.10f, Project End = %.10f, Zoom = %u, Track Height = %u, Expand Track = %u, "
                  "Show SubItems = %s, Show Volume = %s, Show Pan = %s",
                  m_dProjectStart, m_dProjectEnd, m_ulProjectZoom, m_ulTrackHeight, m_ulExpandTrack, Text(m_bShowSubItems),
                  Text(m_bShowVolume), Text(m_bShowPan));
    return FromUtf8(line);
}

void SViewExtras::LogObject() const
{
    if (SLogFile* log = SLogFile::Get())
        log->Log(Describe());
}
