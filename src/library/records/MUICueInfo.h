#pragma once
// A cue-list row for the views that bind to its values by name, with the picture of its state.

#include <optional>

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "library/records/MKeyValueSubject.h"

/**
    One cue of a cue list as a view binds to it: the texts and numbers of the row's columns,
    set from the columns' texts of the cue-list query, with the icon type of the cue's state.
    Each setter announces its keys only when the value really changes ("cueId", which is
    always announced; "name", "intensity", "intensityValue", "libraryId", "libraryName",
    "tempo", "tempoValue", "tempo2Value", "multiLayered", "online", "owned", "favorite", and
    "icon" with "image"). Texts are read as UTF-8, as the catalogue keeps them.

    The pictures are the cue icons' (SCueIcon), which the main window destroys at shut-down;
    a row whose icon type is not one of the eight states has none.
*/
class MUICueInfo final : public MKeyValueSubject
{
public:
    /** The eleven column texts; the icon type is computed without an announcement. */
    MUICueInfo(const char* id, const char* name, const char* intensity, const char* libraryId, const char* libraryName,
               const char* tempo, const char* tempo2, const char* isMLM, const char* isOnline, const char* isOwned,
               const char* isFavorite);

    /** The ten texts after the id; the icon type is recomputed and announced when it changes. */
    void UpdateCue(const char* name, const char* intensity, const char* libraryId, const char* libraryName,
                   const char* tempo, const char* tempo2, const char* isMLM, const char* isOnline, const char* isOwned,
                   const char* isFavorite);

    /** -1 for no text. */
    void SetCueIdWithCString(const char* text);
    void SetNameWithCString(const char* text);
    void SetLibraryNameWithCString(const char* text);
    /** The number ("0" for no text) and its intensity text. */
    void SetIntensityWithCString(const char* text);
    /** -1 for no text. */
    void SetLibraryIdWithCString(const char* text);
    /** The tempo number (0 below 0.1) and the tempo text of both tempos. */
    void SetTempoWithCString(const char* text);
    /** The second tempo number; the tempo text is kept while no second tempo was ever given. */
    void SetTempo2WithCString(const char* text);
    void SetMultiLayeredWithCString(const char* text);
    void SetOnlineWithCString(const char* text);
    void SetOwnedWithCString(const char* text);
    void SetFavoriteWithCString(const char* text);

    /** Announces "icon" and "image" when the type changes. */
    void SetIcon(int type);
    /** The icon type of the row's state, in the cart or not. */
    void UpdateIconByCartStatus(bool inCart);

    long GetCueId() const { return m_lCueId; }
    SString GetName() const { return m_Name.value_or(SString()); }
    SString GetIntensity() const { return m_Intensity.value_or(SString()); }
    long GetIntensityValue() const { return m_IntensityValue.value_or(0); }
    long GetLibraryId() const { return m_lLibraryId; }
    SString GetLibraryName() const { return m_LibraryName.value_or(SString()); }
    SString GetTempo() const { return m_Tempo.value_or(SString()); }
    float GetTempoValue() const { return m_TempoValue.value_or(0.0f); }
    float GetTempo2Value() const { return m_Tempo2Value.value_or(0.0f); }
    bool IsMultiLayered() const { return m_bMultiLayered; }
    bool IsOnline() const { return m_bOnline; }
    bool IsOwned() const { return m_bOwned; }
    bool IsFavorite() const { return m_bFavorite; }
    int GetIcon() const { return m_iIcon; }
    /** "Yes" or "No". */
    SString IsOnlineString() const;
    /** The picture of the icon type 1 to 8; null for any other type. Not owned. */
    const juce::Drawable* GetImage() const;

private:
    // Each announces its key only when the value really changes (a text or number: or was none).
    void SetText(std::optional<SString>& value, const char* key, const SString& text);
    template <typename Number>
    void SetNumber(std::optional<Number>& value, const char* key, Number number);
    void SetFlag(bool& value, const char* key, bool on);
    void ShowTempoText();
    int StateIcon(bool inCart) const;

    // Values not set yet are none: their first setting is always announced.
    std::optional<SString> m_Intensity;
    std::optional<SString> m_LibraryName;
    std::optional<SString> m_Name;
    std::optional<SString> m_Tempo;
    std::optional<long> m_IntensityValue;
    std::optional<float> m_TempoValue;
    std::optional<float> m_Tempo2Value;
    long m_lCueId = 0;
    long m_lLibraryId = 0;
    int m_iIcon = 0;
    bool m_bMultiLayered = false;
    bool m_bOnline = false;
    bool m_bOwned = false;
    bool m_bFavorite = false;
};
