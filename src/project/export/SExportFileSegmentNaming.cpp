/*
 * Builds an exported file's name by substituting tags in a template. The constructor and setters
 * only store the template, names and times, so they must run before GetFormattedFilename, which
 * turns that state into a list of tag items. ReplaceTagsInString then walks the list over the
 * template, and each item yields its own text through GetValue.
 */
#include "project/export/SExportFileSegmentNaming.h"

SReplaceTagItem::SReplaceTagItem(const SString& tag, const SString& value, const SString& defaultText)
    : m_Tag(tag), m_Type(eText), m_Value(value), m_Default(defaultText)
{
}

SReplaceTagItem::SReplaceTagItem(const SString& tag, eItemType type, long number)
    : m_Tag(tag), m_Type(type), m_lNumber(number)
{
}

// Numbers are padded but never cut: with eTwoDigits 5 gives "05" and 123 gives "123". The default
// text serves eText items only.
SString SReplaceTagItem::GetValue() const
{
    SString text;
    switch (m_Type)
    {
    case eTwoDigits: text.Format(SString(u"%02d"), m_lNumber, 0L, 0L, 0L, 0L); return text;
    case eNumber: text.Format(SString(u"%d"), m_lNumber, 0L, 0L, 0L, 0L); return text;
    case eText: break;
    }
    return m_Value.IsEmpty() ? m_Default : m_Value;
}

SExportFileSegmentNaming::SExportFileSegmentNaming(const SString& formatString) : m_sFormat(formatString) {}

SString SExportFileSegmentNaming::GetFormatString() const
{
    return m_sFormat.IsEmpty() ? GetDefaultFormatString() : m_sFormat;
}

SString SExportFileSegmentNaming::GetDefaultFormatString()
{
    return SString(u"#SN - #BN [#SM;#SS;#SF]");
}

// Stored as given, with no range check or carry between the fields: 75 minutes appears as "75".
void SExportFileSegmentNaming::SetStartTimes(long minutes, long seconds, long frames)
{
    m_lStartMinutes = minutes;
    m_lStartSeconds = seconds;
    m_lStartFrames = frames;
}

void SExportFileSegmentNaming::SetDurationTimes(long minutes, long seconds, long frames)
{
    m_lDurationMinutes = minutes;
    m_lDurationSeconds = seconds;
    m_lDurationFrames = frames;
}

namespace
{
// Whether the template holds the tag in upper or lower case.
bool HasTag(const SString& text, const SString& tag)
{
    // The tag must be passed in upper case, as only that form and its lower-case one are tried.
    // These are the forms ReplaceTagsInString replaces, so a mixed-case "#Sn", which stays
    // unreplaced, does not count as showing the source name.
    SString lower(tag);
    lower.MakeLower();
    return text.IsFound(tag) || text.IsFound(lower);
}
} // namespace

SString SExportFileSegmentNaming::GetFormattedFilename(const SString& formatString, bool preview) const
{
    SString format = formatString.IsEmpty() ? m_sFormat : formatString;
    if (format.IsEmpty())
        format = GetDefaultFormatString();

    std::vector<SReplaceTagItem> items;
    items.emplace_back(SString(u"#SN"), m_sSourceName, SString(u"Source Name"));
    items.emplace_back(SString(u"#TN"), m_sTrackName, SString(u"[ParentTrack] Track Name"));
    items.emplace_back(SString(u"#MN"), m_sMarkerName, SString(u"Marker Name"));

    const bool sameAsSource = m_sBlockName.CompareIgnoreCase(m_sSourceName) == 0 && HasTag(format, SString(u"#SN"));
    const bool sameAsTrack = m_sBlockName.CompareIgnoreCase(m_sTrackName) == 0 && HasTag(format, SString(u"#TN"));
    // The item is added even when the block name is left out, because without it the tag itself
    // would stay in the file name. Text around the tag remains: source "Song", block "song" and
    // start 1, 2, 3 under the default template give "Song -  [01;02;03]", with both spaces kept.
    if (sameAsSource || sameAsTrack)
        items.emplace_back(SString(u"#BN"), SString(), SString());
    else
        items.emplace_back(SString(u"#BN"), m_sBlockName, preview ? SString(u"Block Name") : SString());

    items.emplace_back(SString(u"#SM"), SReplaceTagItem::eTwoDigits, m_lStartMinutes);
    items.emplace_back(SString(u"#SS"), SReplaceTagItem::eTwoDigits, m_lStartSeconds);
    items.emplace_back(SString(u"#SF"), SReplaceTagItem::eTwoDigits, m_lStartFrames);
    items.emplace_back(SString(u"#DM"), SReplaceTagItem::eTwoDigits, m_lDurationMinutes);
    items.emplace_back(SString(u"#DS"), SReplaceTagItem::eTwoDigits, m_lDurationSeconds);
    items.emplace_back(SString(u"#DF"), SReplaceTagItem::eTwoDigits, m_lDurationFrames);
    return ReplaceTagsInString(format, items);
}

SString SExportFileSegmentNaming::ReplaceTagsInString(const SString& text, const std::vector<SReplaceTagItem>& items)
{
    if (text.IsEmpty())
        return SString();
    SString result(text);
    // Each item works on the result of the ones before it, so the order of the list matters: a
    // "#BN" inside a source name is replaced too when the later block item has its turn.
    for (const SReplaceTagItem& item : items)
    {
        SString upper(item.GetTag());
        upper.MakeUpper();
        SString lower(item.GetTag());
        lower.MakeLower();
        const SString value = item.GetValue();
        result.ReplaceAll(upper, value);
        result.ReplaceAll(lower, value);
    }
    return result;
}
