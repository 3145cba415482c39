/*
 * Turns a cue's text columns into typed row values and announces changes to listeners by key. The
 * constructor sets the id and leaves the rest to UpdateCue, which runs the single setters and then
 * derives the icon from the flags they stored. Most setters end in SetText, SetNumber or SetFlag,
 * which stay silent when the value is unchanged. The intensity and tempo texts are derived from
 * their numbers and renewed along with them.
 */
#include "library/records/MUICueInfo.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueIcon.h"
#include "library/records/SCueInfo.h"

namespace
{
bool NoText(const char* text)
{
    return text == nullptr || *text == '\0';
}

SString MUICueInfoTextOf(const char* text)
{
    return NoText(text) ? SString() : FromUtf8(text);
}

// Reads the leading number and ignores what follows: "12abc" gives 12, and text without digits
// gives 0.
long MUICueInfoLongOf(const char* text)
{
    return NoText(text) ? 0 : std::strtol(text, nullptr, 10);
}

/** The leading decimal number of a text, '.' as the point whatever the locale; 0 when none. */
float MUICueInfoFloatOf(const char* text)
{
    if (NoText(text))
        return 0.0f;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first: " +120.5" gives 120.5.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    float value = 0.0f;
    // When nothing can be parsed, value is left as it was, so the 0 set above is the answer.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

/** A tempo below 0.1 is none: 0. */
float TempoOf(const char* text)
{
    const float value = MUICueInfoFloatOf(text);
    return value < 0.1f ? 0.0f : value;
}
} // namespace

MUICueInfo::MUICueInfo(const char* id, const char* name, const char* intensity, const char* libraryId,
                       const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
                       const char* isOnline, const char* isOwned, const char* isFavorite)
{
    SetCueIdWithCString(id);
    UpdateCue(name, intensity, libraryId, libraryName, tempo, tempo2, isMLM, isOnline, isOwned, isFavorite);
}

void MUICueInfo::UpdateCue(const char* name, const char* intensity, const char* libraryId, const char* libraryName,
                           const char* tempo, const char* tempo2, const char* isMLM, const char* isOnline,
                           const char* isOwned, const char* isFavorite)
{
    SetNameWithCString(name);
    SetIntensityWithCString(intensity);
    SetLibraryIdWithCString(libraryId);
    SetLibraryNameWithCString(libraryName);
    SetTempoWithCString(tempo);
    SetTempo2WithCString(tempo2);
    SetMultiLayeredWithCString(isMLM);
    SetOnlineWithCString(isOnline);
    SetOwnedWithCString(isOwned);
    SetFavoriteWithCString(isFavorite);
    // Comes last because StateIcon reads the flags set above. The icon is worked out as not in the
    // cart, so a cart state has to be applied again with UpdateIconByCartStatus.
    SetIcon(StateIcon(false));
}

void MUICueInfo::SetText(std::optional<SString>& value, const char* key, const SString& text)
{
    // A value never set is announced even when the new text is empty, because the optional holds
    // nothing yet.
    if (value.has_value() && value->Compare(text) == 0)
        return;
    Announce({key}, [&] { value = text; });
}

template <typename Number>
void MUICueInfo::SetNumber(std::optional<Number>& value, const char* key, Number number)
{
    if (value.has_value() && *value == number)
        return;
    Announce({key}, [&] { value = number; });
}

void MUICueInfo::SetFlag(bool& value, const char* key, bool on)
{
    if (value == on)
        return;
    Announce({key}, [&] { value = on; });
}

void MUICueInfo::SetCueIdWithCString(const char* text)
{
    // Null gives -1 while an empty text gives 0. Unlike the other setters, this one announces even
    // when the id stays the same.
    Announce({"cueId"}, [&] { m_lCueId = text == nullptr ? -1 : MUICueInfoLongOf(text); });
}

void MUICueInfo::SetNameWithCString(const char* text)
{
    SetText(m_Name, "name", MUICueInfoTextOf(text));
}

void MUICueInfo::SetLibraryNameWithCString(const char* text)
{
    SetText(m_LibraryName, "libraryName", MUICueInfoTextOf(text));
}

void MUICueInfo::SetIntensityWithCString(const char* text)
{
    const long intensity = MUICueInfoLongOf(text);
    SetNumber(m_IntensityValue, "intensityValue", intensity);
    SetText(m_Intensity, "intensity", SLibraryMgr::IntensityToString(intensity));
}

void MUICueInfo::SetLibraryIdWithCString(const char* text)
{
    const long id = text == nullptr ? -1 : MUICueInfoLongOf(text);
    if (id != m_lLibraryId)
        Announce({"libraryId"}, [&] { m_lLibraryId = id; });
}

void MUICueInfo::ShowTempoText()
{
    SetText(m_Tempo, "tempo", SLibraryMgr::TempoDisplayString(GetTempoValue(), GetTempo2Value(), false));
}

void MUICueInfo::SetTempoWithCString(const char* text)
{
    // During UpdateCue the text made here still uses the row's previous second tempo;
    // SetTempo2WithCString runs next and renews it.
    SetNumber(m_TempoValue, "tempoValue", TempoOf(text));
    ShowTempoText();
}

void MUICueInfo::SetTempo2WithCString(const char* text)
{
    // Must be read before SetNumber, which fills the optional even with 0. A row going from a
    // second tempo of 60 to none therefore still gets its text renewed.
    const bool hadSecond = m_Tempo2Value.has_value();
    const float second = TempoOf(text);
    SetNumber(m_Tempo2Value, "tempo2Value", second);
    // A row that never had a second tempo keeps the single tempo's text.
    if (second < 0.1f && !hadSecond)
        return;
    ShowTempoText();
}

void MUICueInfo::SetMultiLayeredWithCString(const char* text)
{
    // Only a number above 0 switches the flag on; null, empty, "0" and words such as "yes" switch
    // it off. The three flags below follow the same rule.
    SetFlag(m_bMultiLayered, "multiLayered", MUICueInfoLongOf(text) > 0);
}

void MUICueInfo::SetOnlineWithCString(const char* text)
{
    SetFlag(m_bOnline, "online", MUICueInfoLongOf(text) > 0);
}

void MUICueInfo::SetOwnedWithCString(const char* text)
{
    SetFlag(m_bOwned, "owned", MUICueInfoLongOf(text) > 0);
}

void MUICueInfo::SetFavoriteWithCString(const char* text)
{
    SetFlag(m_bFavorite, "favorite", MUICueInfoLongOf(text) > 0);
}

int MUICueInfo::StateIcon(bool inCart) const
{
    return SCueInfo::CalcIconType(m_bMultiLayered, m_bOnline, m_bOwned, inCart);
}

void MUICueInfo::SetIcon(int type)
{
    // The image is looked up from the icon number, so both keys change together.
    if (type != m_iIcon)
        Announce({"icon", "image"}, [&] { m_iIcon = type; });
}

void MUICueInfo::UpdateIconByCartStatus(bool inCart)
{
    SetIcon(StateIcon(inCart));
}

SString MUICueInfo::IsOnlineString() const
{
    return SString(m_bOnline ? u"Yes" : u"No");
}

const juce::Drawable* MUICueInfo::GetImage() const
{
    // Icon numbers outside 1 to 8 have no picture, so callers must be ready for null.
    return m_iIcon >= 1 && m_iIcon <= 8 ? SCueIcon::Get()->GetIcon(m_iIcon) : nullptr;
}
