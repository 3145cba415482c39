#pragma once

#include <vector>

#include "foundation/text/SString.h"

/** One tag while a file name is formed from a template. */
class SReplaceTagItem
{
public:
    enum eItemType
    {
        eText = 0,        ///< the value, or the default text when the value is empty
        eNumber = 1,      ///< the number with "%d"
        eTwoDigits = 2    ///< the number with "%02d"
    };

    SReplaceTagItem(const SString& tag, const SString& value, const SString& defaultText);
    SReplaceTagItem(const SString& tag, eItemType type, long number);

    /** The text the tag stands for. */
    SString GetValue() const;
    const SString& GetTag() const { return m_Tag; }

private:
    SString m_Tag;
    eItemType m_Type = eText;
    long m_lNumber = 0;
    SString m_Value;
    SString m_Default;
};

/**
    Names exported block files from a template of tags: "#SN" source name, "#TN" track name,
    "#MN" marker name, "#BN" block name, "#SM" "#SS" "#SF" the start's minutes, seconds and
    frames, "#DM" "#DS" "#DF" the duration's. Tags are written in upper or lower case; a tag in
    mixed case stays in the name as it is. The preferences page previews a template with the
    same class.
*/
class SExportFileSegmentNaming
{
public:
    explicit SExportFileSegmentNaming(const SString& formatString = SString());

    void SetFormatString(const SString& formatString) { m_sFormat = formatString; }
    /** The template, or the default when it is empty. */
    SString GetFormatString() const;
    /** "#SN - #BN [#SM;#SS;#SF]". */
    static SString GetDefaultFormatString();
    void SetFormatStringToDefault() { m_sFormat = GetDefaultFormatString(); }

    void SetSourceName(const SString& name) { m_sSourceName = name; }
    void SetBlockName(const SString& name) { m_sBlockName = name; }
    void SetTrackName(const SString& name) { m_sTrackName = name; }
    void SetMarkerName(const SString& name) { m_sMarkerName = name; }
    void SetStartTimes(long minutes, long seconds, long frames);
    void SetDurationTimes(long minutes, long seconds, long frames);

    /**
        The name the template gives (empty: this object's template, else the default). A block
        name equal, ignoring case, to the source name under a template with "#SN", or to the
        track name under one with "#TN", is left out; in a preview an empty block name shows
        "Block Name".
    */
    SString GetFormattedFilename(const SString& formatString, bool preview) const;

    /** Replaces every upper- and lower-case occurrence of each item's tag, item by item. */
    static SString ReplaceTagsInString(const SString& text, const std::vector<SReplaceTagItem>& items);

private:
    SString m_sFormat;
    SString m_sSourceName;
    SString m_sBlockName;
    SString m_sTrackName;
    SString m_sMarkerName;
    long m_lStartMinutes = 0;
    long m_lStartSeconds = 0;
    long m_lStartFrames = 0;
    long m_lDurationMinutes = 0;
    long m_lDurationSeconds = 0;
    long m_lDurationFrames = 0;
};
