/*
 * Fills a cue record from a database row, turns it into titles, tempo lines, icon types and
 * licence texts, and adds, strips or checks the CRC tag in its sound files' names. Per-user
 * setters change the record's field first and then hand the value to the library manager, which
 * also supplies the words, contributors and purchase options looked up here by cue id. The tag
 * functions are static and need no record: splitting a name is shared by removal and checking, and
 * one CRC helper serves both making and checking, so the two sides agree. At the end, a collector
 * queues licence codes for many cues and writes them in one bulk set.
 */
#include "library/records/SCueInfo.h"

#include <cmath>
#include <cstdio>

#include "foundation/system/SAppInfo.h"
#include "foundation/types/SCRC.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "foundation/text/SText.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "assembly/blocking/SCueBlockingInfo.h"

namespace {

/** The one character that separates a file's name from its tag. */
constexpr char16_t kTagSeparator = u'~';

/** The texts of cue records, asked for each time: the string database may be opened again or replaced. */
std::unique_ptr<SStringPak> CuePak()
{
    return SText::Get()->GetStringPak(__FILE__);
}

// The formats used here read their values with %d, so each long is narrowed to int to match. A
// format may use fewer than three values; printf ignores the surplus arguments.
SString Printed(const char* format, long a, long b = 0, long c = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    return FromUtf8(buffer);
}

SString Joined(const std::vector<SString>& items)
{
    SString text;
    for (const SString& item : items)
    {
        // Tests the text built so far, not the position, so empty items at the start add no
        // separator: "", "a", "b" gives "a, b". An empty item after that still gets one.
        if (!text.IsEmpty())
            text += u", ";
        text += item;
    }
    return text;
}

/**
 * The parts of a tagged name: the base before the first "~", the tag up to the next "." (or
 * the end), and the rest from that "." on. Making a tag splits a name at its first ".", so
 * the tag always ends at the "." that follows it, however many points the name has.
 */
struct TaggedName
{
    // Tells a name without "~" from one whose tag is empty; while it is false the three texts stay
    // empty and must not be used in place of the name.
    bool tagged = false;
    SString base;
    SString tag;
    SString rest;
};

// "Theme~1A2B3C4D.v2.wav" gives the base "Theme", the tag "1A2B3C4D" and the rest ".v2.wav".
TaggedName SplitTag(const SString& name)
{
    TaggedName parts;
    const long separator = name.Find(SString(kTagSeparator));
    if (separator < 0)
        return parts;
    parts.tagged = true;
    parts.base = name.Left(static_cast<unsigned long>(separator));
    const SString after = name.Middle(static_cast<unsigned long>(separator + 1), 0);
    const long point = after.Find(SString(u"."));
    parts.tag = point < 0 ? after : after.Left(static_cast<unsigned long>(point));
    // The rest keeps its leading point, so base + rest gives the untagged name without adding
    // anything.
    parts.rest = point < 0 ? SString() : after.Middle(static_cast<unsigned long>(point), 0);
    return parts;
}

// The CRC covers just the text passed in; callers pass the base alone, so changing an extension
// does not invalidate a tag.
SString CrcText(const SString& text, bool truncated)
{
    SCRC crc;
    crc.Calculate(text);
    return crc.GetString(truncated);
}

/** "%02d:%02d.%d": whole seconds, frames and tenths of a frame of a length at the process frame rate. */
SString BeatLength(double seconds)
{
    const STimeParser parser{STime(seconds)};
    const long rate = STimeParser::GetActualFrameRate();
    // Hours and minutes are folded into seconds because the format has no field for them: 75
    // seconds print as "75:00" and not as "1:15:00".
    const long whole = parser.GetHours() * 3600 + parser.GetMinutes() * 60 + parser.GetSeconds();
    const long frames = parser.GetFrames(eTimeParserConvActualFrameRate);
    const double fraction = parser.GetFraction();
    // Takes the part of the second left after the whole frames and scales it to tenths of a frame.
    // At 30 frames a second, a beat of 0.5454 s has 16 frames, and (0.5454 - 16/30) * 30 * 10 =
    // 3.6 is cut to 3, giving "00:16.3". The rate test avoids a division by zero.
    const long tenths = rate > 0 ? static_cast<long>((fraction - static_cast<double>(frames) / rate) * rate * 10) : 0;
    return Printed("%02d:%02d.%d", whole, frames, tenths);
}

/** "%02d:%02d": whole seconds and frames of a length. */
SString BlockLength(double seconds)
{
    const STimeParser parser{STime(seconds)};
    const long whole = parser.GetHours() * 3600 + parser.GetMinutes() * 60 + parser.GetSeconds();
    return Printed("%02d:%02d", whole, parser.GetFrames(eTimeParserConvActualFrameRate));
}

} // namespace

void SCueInfo::SetCueInfoValues(const SSQLRow& row)
{
    // These four helpers share one rule: a column the row lacks gives a null pointer and the field
    // keeps its value, so a query with fewer columns can refresh part of a record.
    const auto text = [&row](const char16_t* column, SString& field) {
        if (const SString* value = FindColumn(row, column))
            field = *value;
    };
    const auto number = [&row](const char16_t* column, long& field) {
        if (const SString* value = FindColumn(row, column))
            field = value->GetLongValue();
    };
    const auto decimal = [&row](const char16_t* column, float& field) {
        if (const SString* value = FindColumn(row, column))
            field = static_cast<float>(value->GetDoubleValue());
    };
    const auto flag = [&row](const char16_t* column, bool& field) {
        if (const SString* value = FindColumn(row, column))
            field = value->GetLongValue() > 0;
    };
    number(u"CueID", m_CueID);
    text(u"CueName", m_CueName);
    // Goes through the setter to map the text to a number. Without the column the type stays as it
    // was, -2 in a new record, which differs from the -1 of an unknown text.
    if (const SString* value = FindColumn(row, u"Type"))
        SetType(*value);
    text(u"Description2", m_Description);
    if (const SString* value = FindColumn(row, u"Lyrics"))
        SetLyrics(*value);
    text(u"Company", m_Company);
    decimal(u"Tempo", m_Tempo);
    decimal(u"Tempo2", m_Tempo2);
    number(u"Intensity", m_Intensity);
    if (const SString* value = FindColumn(row, u"PreviewURL"))
        SetPreviewURL(*value);
    number(u"LibID", m_LibraryID);
    text(u"LibName", m_LibraryName);
    flag(u"IsMLM", m_MultiLayer);
    flag(u"IsFavorite", m_Favorite);
    number(u"LocationID", m_LocationID);
    // An empty path text resets the reference to a default one, so a path from an earlier row does
    // not survive; a missing column does leave it.
    if (const SString* value = FindColumn(row, u"Path"))
        m_Path = value->IsEmpty() ? SFileSpec() : SFileSpec(*value, false);
    text(u"UserNotes", m_UserNotes);
    flag(u"IsOnline", m_Online);
    flag(u"IsOwned", m_Owned);
    flag(u"IsSingle", m_Single);
    text(u"CueLicAgree", m_LicenseCode);
}

void SCueInfo::SetPreviewURL(const SString& url)
{
    m_PreviewURL = url;
    // Searching the whole text keeps an address with something after the extension intact:
    // "a.mp3?x=1" is stored as it is, while "a" becomes "a.mp3".
    if (!url.IsFound(SString(u".mp3")))
        m_PreviewURL += u".mp3";
}

void SCueInfo::SetLyrics(SString lyrics)
{
    m_Lyrics = lyrics.IsEmpty() ? SString(kNoLyrics) : std::move(lyrics);
}

void SCueInfo::SetType(const SString& type)
{
    if (type == SString(u"Music"))
        m_Type = 0;
    else if (type == SString(u"SFX"))
        m_Type = 1;
    else
        m_Type = -1;
}

// Per-user data

bool SCueInfo::SetFavorite(bool favourite)
{
    m_Favorite = favourite;
    return SLibraryMgr::Get()->SetFavorite(m_CueID, favourite);
}

bool SCueInfo::SetUserNotes(const SString& notes)
{
    m_UserNotes = notes;
    return SLibraryMgr::Get()->SetUserNotes(m_CueID, notes);
}

void SCueInfo::SetLicenseCode(const SString& code)
{
    // An equal code returns before the manager is called, which spares a database write for each
    // unchanged cue.
    if (code.Compare(m_LicenseCode) == 0)
        return;
    m_LicenseCode = code;
    SLibraryMgr::Get()->SetLicenseCode(m_CueID, code);
}

void SCueInfo::SetLocationIDAndPath(long locationId, const SFileSpec& path, SLibraryMgr* manager)
{
    // Both fields are set before the write and no result is returned, so the record shows the new
    // place whatever the manager reports.
    m_LocationID = locationId;
    m_Path = path;
    (manager != nullptr ? manager : SLibraryMgr::Get())
        ->UpdateUserInfoForLocationIdAndPath(m_CueID, locationId, path, true);
}

// Texts for display

SString SCueInfo::GetTitle() const
{
    // An id of 0 or less marks a cue that is not in the catalogue, so there is no number to show.
    if (m_CueID <= 0)
        return m_CueName;
    return m_CueName + SString(u" (") + SAppInfo::Get()->GetExportFilePrefix() + SString(m_CueID) + SString(u")");
}

SString SCueInfo::GetDescription() const
{
    // The stored description serves English only; for another language the text is put together
    // from the cue's words, with a library query on each call.
    if (SText::Get()->GetLanguage() == eLanguageEnglish)
        return m_Description;
    std::vector<SString> words;
    GetItems(words, SLibSQLDatabase::eWordAll);
    return Joined(words);
}

// The manager returns pairs of word and id; this overload keeps the words and the next one the
// ids, both in the order received.
long SCueInfo::GetItems(std::vector<SString>& words, SLibSQLDatabase::eWordType type) const
{
    words.clear();
    std::vector<std::pair<SString, long>> pairs;
    SLibraryMgr::Get()->GetDistinctWords({m_CueID}, type, pairs);
    for (const auto& pair : pairs)
        words.push_back(pair.first);
    return static_cast<long>(words.size());
}

long SCueInfo::GetItems(std::list<long>& wordIds, SLibSQLDatabase::eWordType type) const
{
    wordIds.clear();
    std::vector<std::pair<SString, long>> pairs;
    SLibraryMgr::Get()->GetDistinctWords({m_CueID}, type, pairs);
    for (const auto& pair : pairs)
        wordIds.push_back(pair.second);
    return static_cast<long>(wordIds.size());
}

long SCueInfo::GetInstrumentIDs(std::list<long>& ids) const
{
    return GetItems(ids, SLibSQLDatabase::eWordInstrument);
}

long SCueInfo::GetStylesIDs(std::list<long>& ids) const
{
    return GetItems(ids, SLibSQLDatabase::eWordStyle);
}

// Composers are contributors, not words, so they come from a different query than the instruments
// and styles above.
long SCueInfo::GetComposerIDs(std::list<long>& ids) const
{
    SLibraryMgr::Get()->GetContributorIds(SLibSQLDatabase::eContributorComposer, m_CueID, ids);
    return static_cast<long>(ids.size());
}

SString SCueInfo::GetTempoInfo(bool html) const
{
    // Closes one span and opens the next between lines, so the caller's markup has to supply the
    // first opening and the last closing tag.
    const SString separator = html ? SString(u"</span><span class='content-inline'>") : SString();
    std::vector<float> tempos;
    // A tempo below 0.1 counts as none. This also keeps the divisions of 60 by a tempo further
    // down away from zero.
    if (m_Tempo >= 0.1f)
    {
        tempos.push_back(m_Tempo);
        // The second tempo counts only when it is more than 0.1 above the first: 120 and 120.05
        // are treated as one tempo, and so are 120 and 90.
        if (m_Tempo2 > m_Tempo + 0.1f)
            tempos.push_back(m_Tempo2);
    }
    SString text = SLibraryMgr::TempoDisplayString(m_Tempo, m_Tempo2, true) + SString(u"\n") + separator;
    if (tempos.empty())
        return text;
    // Seconds per beat: a tempo of 120 gives 0.5.
    const double beat = 60.0 / tempos.front();
    text += BeatLength(beat) + SString(u" Frames Per Beat\n") + separator;
    if (tempos.size() == 1)
    {
        // The block line needs an owned cue with a blocking and at least one beat per bar;
        // otherwise it is left out and the text ends after the beat line. With a beat of 0.5 s and
        // 4 beats per bar it reads "02:00 Block of 4 Beats".
        if (m_Owned)
            if (const SCueBlockingInfo* blocking = SBlockingMgr::Get()->LoadBlockingFile(*this))
            {
                const long beatsPerBar = blocking->GetBeatsPerBar();
                if (beatsPerBar >= 1)
                    text += BlockLength(beat * static_cast<double>(beatsPerBar)) +
                            Printed(" Block of %d Beats", beatsPerBar);
            }
        return text;
    }
    text += BeatLength(60.0 / tempos.back()) + SString(u" Frames Per Beat");
    return text;
}

void SCueInfo::GetCombinedInfoVector(std::vector<SString>& entries) const
{
    entries.clear();
    // The pak must stay in this local owner, since the reference below points into it until the
    // entries are built.
    const std::unique_ptr<SStringPak> strings = CuePak();
    const SStringPak& pak = *strings;
    if (m_CueID < 1)
    {
        entries = {pak.GetString("SCI_DESCRIPTION_TEXT"), GetDescription(), SString(u"Title:"), GetTitle(),
                   SString(u"Album:"), m_LibraryName};
        return;
    }
    std::vector<SString> instruments;
    GetItems(instruments, SLibSQLDatabase::eWordInstrument);
    SString composers;
    SString publishers;
    SLibraryMgr::Get()->GetContributors(SLibSQLDatabase::eContributorComposer, m_CueID, composers);
    SLibraryMgr::Get()->GetContributors(SLibSQLDatabase::eContributorPublisher, m_CueID, publishers);
    entries = {pak.GetString("SCI_DESCRIPTION_TEXT"), GetDescription(),
               pak.GetString("SCI_INSTRUMENTS_TEXT"), Joined(instruments),
               pak.GetString("SCI_COMPOSER_TEXT"),    composers,
               pak.GetString("SCI_PUBLISER_TEXT"),    publishers,
               pak.GetString("SCI_SOURCE_TEXT"),      m_Company,
               pak.GetString("SCI_TITLE_TEXT"),       GetTitle(),
               pak.GetString("SCI_ALBUM_TEXT"),       m_LibraryName,
               pak.GetString("SCI_TEMPO_TEXT"),       GetTempoInfo(false)};
}

int SCueInfo::GetIcon() const
{
    return CalcIconType(m_MultiLayer, m_Online, m_Owned, false);
}

int SCueInfo::CalcIconType(bool multiLayer, bool online, bool owned, bool inCart)
{
    // The order of the tests sets the precedence: a single-layer cue that is owned and in the cart
    // but not online gives 6, not 2.
    if (online)
        return multiLayer ? 3 : 4;
    if (owned)
        return multiLayer ? 5 : 6;
    if (inCart)
        return multiLayer ? 1 : 2;
    return multiLayer ? 7 : 8;
}

// Licence agreement and purchase

SString SCueInfo::GetLicenseAgreement() const
{
    SLibraryMgr* manager = SLibraryMgr::Get();
    // An owned cue with its own code is answered from that code alone: if the code yields no text
    // the result is empty, with no fall back to the library's agreement.
    if (m_Owned && !m_LicenseCode.IsEmpty())
    {
        SString text;
        manager->GetLicenseFromCode(m_LicenseCode, text);
        return text;
    }
    SLibraryInfo library;
    // A library record with id 0 is treated as not found, even when the lookup reports success.
    if (!manager->GetLibraryFromID(m_LibraryID, library) || library.GetLibraryID() == 0)
        return SString();
    return library.GetLicenseAgreement(m_Owned);
}

SString SCueInfo::GetLicenseLink() const
{
    SLibraryMgr* manager = SLibraryMgr::Get();
    if (m_Owned && !m_LicenseCode.IsEmpty())
    {
        SString link;
        // Only the link found through the cue's own code is built into a web link here; the
        // library's link below is returned as the library gives it.
        if (manager->GetLicenseLinkFromCode(m_LicenseCode, link) && !link.IsEmpty())
            return SLocation::Get()->BuildHttpLink(link);
        return SString();
    }
    SLibraryInfo library;
    if (!manager->GetLibraryFromID(m_LibraryID, library) || library.GetLibraryID() == 0)
        return SString();
    return library.GetLicenseLink(m_Owned);
}

bool SCueInfo::IsPurchasable() const
{
    // A single is refused before the manager is asked, which saves the lookup; for other cues just
    // the number of options matters and the list is dropped.
    if (m_Single)
        return false;
    std::vector<SPurchaseInfo> options;
    return SLibraryMgr::Get()->GetAllPurchaseOptions(*this, options) > 0;
}

// Name tags

SString SCueInfo::EncryptFileName(const SString& name, bool truncated)
{
    // Makes tagging repeatable: a name that has been tagged once does not get a second tag.
    if (name.IsFound(SString(kTagSeparator)))
        return name;
    // Splits at the first point, not the last, so "Theme.v2.wav" has the base "Theme" and the
    // extension "v2.wav", and the tag goes between them. SplitTag relies on this when it ends the
    // tag at the next point.
    const long point = name.Find(SString(u"."));
    const SString base = point < 0 ? name : name.Left(static_cast<unsigned long>(point));
    const SString extension = point < 0 ? SString() : name.Middle(static_cast<unsigned long>(point + 1), 0);
    SString tagged = base + SString(kTagSeparator) + CrcText(base, truncated);
    // A name that ends in its only point has an empty extension and loses that point: "Theme."
    // becomes "Theme~" and the CRC text.
    if (!extension.IsEmpty())
        tagged += SString(u".") + extension;
    return tagged;
}

SFileSpec SCueInfo::EncryptFileName(const SFileSpec& file)
{
    SFileSpec tagged = file;
    tagged.SetFileName(EncryptFileName(file.GetFileName(), false));
    return tagged;
}

SString SCueInfo::DecryptFileName(const SString& name)
{
    // The tag is removed without being checked against the CRC, so a name with a wrong tag is
    // stripped too.
    const TaggedName parts = SplitTag(name);
    return parts.tagged ? parts.base + parts.rest : name;
}

SFileSpec SCueInfo::DecryptFileName(const SFileSpec& file)
{
    if (file.IsFolder())
        return file;
    SFileSpec plain = file;
    plain.SetFileName(DecryptFileName(file.GetFileName()));
    return plain;
}

bool SCueInfo::IsFileNameEncrypted(const SFileSpec& file)
{
    // Tests only that the separator is present; whether the tag fits the name is decided by
    // IsFileEncryptionValid.
    return file.GetFileNameNoExtension().IsFound(SString(kTagSeparator));
}

bool SCueInfo::IsFileEncryptionValid(const SFileSpec& file)
{
    if (file.IsFolder())
        return false;
    return IsFileEncryptionValid(file.GetFileName());
}

bool SCueInfo::IsFileEncryptionValid(const SString& name)
{
    const TaggedName parts = SplitTag(name);
    if (!parts.tagged)
        return false;
    // Recomputes the CRC text from the base in both lengths, because a name alone does not say
    // which form it was made with.
    return parts.tag == CrcText(parts.base, false) || parts.tag == CrcText(parts.base, true);
}

bool SCueInfo::IsFileEncryptionTruncated(const SFileSpec& file)
{
    const TaggedName parts = SplitTag(file.GetFileName());
    // Looks at the length alone and does not compare the tag with the CRC.
    return parts.tagged && parts.tag.Length() == 3;
}

// Bulk licence codes

void SCueLicenseSetter::Add(long cueId, const SString& code)
{
    SCueInfo cue;
    if (!SLibraryMgr::Get()->GetCueFromID(cueId, cue) || cue.GetCueID() <= 0)
        return;
    // Compares with the code stored at the time of adding, not of processing. The same cue may be
    // queued twice; Process then writes both in order and the later code stands.
    if (code.Compare(cue.GetLicenseCode()) != 0)
        m_Licenses.emplace_back(cueId, code);
}

void SCueLicenseSetter::Process() const
{
    SLibraryMgr* manager = SLibraryMgr::Get();
    // The bulk set must be open before the first code is written and closed after the last. The
    // codes go straight to the manager, so SCueInfo copies held elsewhere keep their old code.
    manager->BeginBulkSet();
    for (const SCueLicense& license : m_Licenses)
        manager->SetLicenseCode(license.m_CueID, license.m_Code);
    manager->EndBulkSet();
}
