/*
 * Turns the column texts of one cue into typed values and ready display texts. The constructor
 * hands all but the id to UpdateCue, so new and refreshed rows take the same path through the
 * setters. The helpers test for null and empty text before converting. SLibraryMgr builds the
 * intensity and tempo texts as the values are set, whereas the icon is computed when first asked
 * for and then cached.
 */
#include "library/records/SUICueInfo.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"

namespace {

bool IsEmptyText(const char* text)
{
    return text == nullptr || *text == '\0';
}

SString TextOf(const char* text)
{
    return IsEmptyText(text) ? SString() : FromUtf8(text);
}

long LongOf(const char* text)
{
    // strtol stops at the first character that is no digit, so "12.7" gives 12.
    return IsEmptyText(text) ? 0 : std::strtol(text, nullptr, 10);
}

/** The leading decimal number of a column text, '.' as the point whatever the locale; 0 when none. */
float FloatOf(const char* text)
{
    if (IsEmptyText(text))
        return 0;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first: "
    // +98.5" gives 98.5.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    float value = 0;
    // On failure from_chars leaves the value alone, so the 0 set above is returned.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

bool FlagOf(const char* text)
{
    return LongOf(text) > 0;
}

} // namespace

// A null id gives -1 but an empty one gives 0. UpdateCue takes no id, so the row keeps this one.
SUICueInfo::SUICueInfo(const char* id, const char* name, const char* intensity, const char* libraryId,
                       const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
                       const char* isOnline, const char* isOwned, const char* isFavorite)
    : m_CueID(id == nullptr ? -1 : LongOf(id))
{
    UpdateCue(name, intensity, libraryId, libraryName, tempo, tempo2, isMLM, isOnline, isOwned, isFavorite);
}

void SUICueInfo::UpdateCue(const char* name, const char* intensity, const char* libraryId, const char* libraryName,
                           const char* tempo, const char* tempo2, const char* isMLM, const char* isOnline,
                           const char* isOwned, const char* isFavorite)
{
    SetName(name);
    SetIntensity(intensity);
    SetLibraryID(libraryId);
    SetLibraryName(libraryName);
    // The single tempo first, so that a row without a second tempo shows the single-tempo text.
    SetTempo(tempo);
    SetTempo2(tempo2);
    SetFlags(isMLM, isOnline, isOwned, isFavorite);
    // The setters leave the cached icon alone; without this reset GetIcon would go on returning
    // the icon of the old flags.
    m_Icon = 0;
}

void SUICueInfo::SetName(const char* text)
{
    m_Name = TextOf(text);
}

void SUICueInfo::SetIntensity(const char* text)
{
    m_Intensity = LongOf(text);
    m_IntensityText = SLibraryMgr::IntensityToString(m_Intensity);
}

void SUICueInfo::SetLibraryID(const char* text)
{
    m_LibraryID = TextOf(text);
}

void SUICueInfo::SetLibraryName(const char* text)
{
    m_LibraryName = TextOf(text);
}

void SUICueInfo::SetTempo(const char* text)
{
    m_Tempo = FloatOf(text);
    // The tempo is passed twice because TempoDisplayString takes a second tempo below 0.1 as no
    // tempo and would give the not-applicable text.
    m_TempoText = SLibraryMgr::TempoDisplayString(m_Tempo, m_Tempo, false);
}

void SUICueInfo::SetTempo2(const char* text)
{
    if (!IsEmptyText(text))
    {
        m_Tempo2 = FloatOf(text);
        m_TempoText = SLibraryMgr::TempoDisplayString(m_Tempo, m_Tempo2, false);
        return;
    }
    const bool hadSecondTempo = m_Tempo2 >= 0.1f;
    m_Tempo2 = 0;
    if (hadSecondTempo)
        m_TempoText = SLibraryMgr::TempoDisplayString(m_Tempo, 0, false);
}

void SUICueInfo::ShareTexts(const SString& libraryId, const SString& libraryName, const SString& tempoText)
{
    m_LibraryID = libraryId;
    m_LibraryName = libraryName;
    m_TempoText = tempoText;
}

void SUICueInfo::SetFlags(const char* isMLM, const char* isOnline, const char* isOwned, const char* isFavorite)
{
    m_MultiLayer = FlagOf(isMLM);
    m_Online = FlagOf(isOnline);
    m_Owned = FlagOf(isOwned);
    m_Favorite = FlagOf(isFavorite);
}

int SUICueInfo::GetIcon() const
{
    if (m_Icon == 0)
        m_Icon = SCueInfo::CalcIconType(m_MultiLayer, m_Online, m_Owned, false);
    return m_Icon;
}
