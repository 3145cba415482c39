#pragma once

#include "foundation/text/SString.h"

/**
 * One light row of the user interface's cue lists: the few values a list column shows, set
 * from the column texts of the catalogue's cue-list statement.
 *
 * Texts arrive as the catalogue's UTF-8 C strings; a null or empty text gives the empty
 * text, and a null flag text gives false.
 */
class SUICueInfo
{
public:
    /** Sets the cue id, then name, intensity, library id and name, tempo, second tempo and the four flags. */
    SUICueInfo(const char* id, const char* name, const char* intensity, const char* libraryId,
               const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
               const char* isOnline, const char* isOwned, const char* isFavorite);

    /** Applies the ten texts after the id as the constructor does; the icon is recomputed on the next GetIcon. */
    void UpdateCue(const char* name, const char* intensity, const char* libraryId, const char* libraryName,
                   const char* tempo, const char* tempo2, const char* isMLM, const char* isOnline,
                   const char* isOwned, const char* isFavorite);

    void SetName(const char* text);
    /** The number (0 for null or empty) and its intensity band's text. */
    void SetIntensity(const char* text);
    /** The library id text, kept as text. */
    void SetLibraryID(const char* text);
    void SetLibraryName(const char* text);
    /** The tempo, and the single-tempo text. */
    void SetTempo(const char* text);
    /**
     * The second tempo and the tempo text of both. An empty text sets the second tempo to 0;
     * the text then changes only when a second tempo of 0.1 or more was set before.
     */
    void SetTempo2(const char* text);
    /**
     * Takes the given texts, equal to its library id, library name and tempo text, in their
     * place: a list holding many rows keeps each such text once.
     */
    void ShareTexts(const SString& libraryId, const SString& libraryName, const SString& tempoText);

    /** The cached icon type 1..8; computed from the flags (no cart) when the cache is 0. */
    int GetIcon() const;
    /** Forces the icon type; 0 makes the next GetIcon compute it again. */
    void SetIcon(int type) { m_Icon = type; }

    long GetCueID() const { return m_CueID; }
    long GetIntensity() const { return m_Intensity; }
    float GetTempo() const { return m_Tempo; }
    float GetTempo2() const { return m_Tempo2; }
    const SString& GetIntensityText() const { return m_IntensityText; }
    const SString& GetLibraryID() const { return m_LibraryID; }
    const SString& GetLibraryName() const { return m_LibraryName; }
    const SString& GetName() const { return m_Name; }
    const SString& GetTempoText() const { return m_TempoText; }
    bool IsMultiLayer() const { return m_MultiLayer; }
    bool IsOnline() const { return m_Online; }
    bool IsOwned() const { return m_Owned; }
    bool IsFavorite() const { return m_Favorite; }
    void SetFavorite(bool favourite) { m_Favorite = favourite; }

private:
    void SetFlags(const char* isMLM, const char* isOnline, const char* isOwned, const char* isFavorite);

    long m_CueID = -1;
    long m_Intensity = 0;
    float m_Tempo = 0;
    float m_Tempo2 = 0;
    SString m_IntensityText;
    SString m_LibraryID;
    SString m_LibraryName;
    SString m_Name;
    SString m_TempoText;
    bool m_MultiLayer = false;
    bool m_Online = false;
    bool m_Owned = false;
    bool m_Favorite = false;
    mutable int m_Icon = 0;
};
