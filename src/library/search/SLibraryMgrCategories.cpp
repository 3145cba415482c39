// The intensity and tempo bands of cues, the bounds a band search uses, the bands present
// among a set of cues, and the tempo texts shown for cues.
#include "library/manager/SLibraryMgr.h"

#include <cmath>
#include <cstdio>

#include <sqlite3.h>

#include "foundation/system/SAppInfo.h"
#include "foundation/text/SText.h"
#include "library/search/SCategoryConverters.h"

// The number of plus signs equals the band number, 1 to 5.
const SString SLibraryMgr::s_sIntensityCalm(u"+");
const SString SLibraryMgr::s_sIntensityModerate(u"++");
const SString SLibraryMgr::s_sIntensityEnergetic(u"+++");
const SString SLibraryMgr::s_sIntensityVeryEnergetic(u"++++");
const SString SLibraryMgr::s_sIntensityIntense(u"+++++");
// The member names do not state the range: s_sTempo90s reads "120 - 129". The limits shown here
// have to stay in step with kTempoBands and with the floors in SCategoryConverters.cpp.
const SString SLibraryMgr::s_sTempo40s(u"40 - 59");
const SString SLibraryMgr::s_sTempo50s(u"60 - 79");
const SString SLibraryMgr::s_sTempo60s(u"80 - 99");
const SString SLibraryMgr::s_sTempo70s(u"100 - 109");
const SString SLibraryMgr::s_sTempo80s(u"110 - 119");
const SString SLibraryMgr::s_sTempo90s(u"120 - 129");
const SString SLibraryMgr::s_sTempo100s(u"130 - 139");
const SString SLibraryMgr::s_sTempo110s(u"140 - 159");
const SString SLibraryMgr::s_sTempo120s(u"160 - 179");
const SString SLibraryMgr::s_sTempo130s(u"180 - 199");
const SString SLibraryMgr::s_sTempoHigh(u"> 200");

namespace {

/** The bounds of the five intensity bands. */
constexpr long kIntensityBands[][2] = {{1, 429}, {430, 599}, {600, 674}, {675, 749}, {750, 1000}};

/** The bounds of the twelve tempo bands, in single precision as the search takes them. */
constexpr float kTempoBands[][2] = {{0.0f, 39.999f},    {40.0f, 59.999f},   {60.0f, 79.999f},   {80.0f, 99.999f},
                                    {100.0f, 109.999f}, {110.0f, 119.999f}, {120.0f, 129.999f}, {130.0f, 139.999f},
                                    {140.0f, 159.999f}, {160.0f, 179.999f}, {180.0f, 199.999f}, {200.0f, 300.0f}};

/** The application mode whose texts come from the string database. */
constexpr long kLocalisedTempoTextMode = 4;

// Formats one or two numbers; with a single conversion in the format, printf rules ignore the
// extra argument.
SString LibraryMgrCategoriesPrinted(const char* format, double a, double b = 0)
{
    char buffer[64];
    // snprintf cuts a result that is too long for the buffer instead of writing past it.
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return FromUtf8(buffer);
}

/** The built-in text, or in the localised mode the string database's text of the key. */
SString ModeText(const char16_t* builtIn, const char* key)
{
    if (SAppInfo::Get()->GetAppMode() != kLocalisedTempoTextMode)
        return SString(builtIn);
    // Fetched each time: the string database may have been closed and opened again.
    return SText::Get()->GetStringPak(__FILE__)->GetString(key);
}

} // namespace

long SLibraryMgr::IntensityToIntensityID(long intensity)
{
    // The upper limit is that of the top band's search range, so 1001 has no band here, while
    // SIntensityConverter still marks band 5 for it.
    if (intensity < 1 || intensity > 1000)
        return eIntensityNone;
    if (intensity <= 429)
        return eIntensityCalm;
    if (intensity <= 599)
        return eIntensityModerate;
    if (intensity <= 674)
        return eIntensityEnergetic;
    if (intensity <= 749)
        return eIntensityVeryEnergetic;
    return eIntensityIntense;
}

// An intensity of 650 falls in the energetic band and gives "+++"; one outside 1 to 1000 gives the
// empty text.
SString SLibraryMgr::IntensityToString(long intensity)
{
    switch (IntensityToIntensityID(intensity))
    {
    case eIntensityCalm: return s_sIntensityCalm;
    case eIntensityModerate: return s_sIntensityModerate;
    case eIntensityEnergetic: return s_sIntensityEnergetic;
    case eIntensityVeryEnergetic: return s_sIntensityVeryEnergetic;
    case eIntensityIntense: return s_sIntensityIntense;
    default: return SString();
    }
}

void SLibraryMgr::IntensityIdToRange(eIntensityType band, SString& low, SString& high)
{
    // For a value outside the bands both texts keep what the caller had in them.
    if (band < eIntensityCalm || band > eIntensityIntense)
        return;
    // Bands count from 1 and table rows from 0, so band 3 reads row 2 and gives 600 and 674.
    low = SString(kIntensityBands[band - 1][0]);
    high = SString(kIntensityBands[band - 1][1]);
}

long SLibraryMgr::TempoToTempoID(float tempo)
{
    // Only upper bounds are compared, which leaves no gap between bands: 39.9995 is above 39.999
    // and so falls in band 2. Negative tempos land in band 1, and those above 300 reach the 0
    // below.
    for (long band = 0; band < 12; ++band)
        if (tempo <= kTempoBands[band][1])
            return band + 1;
    return 0;
}

void SLibraryMgr::TempoIdToRange(eTempoType band, SString& low, SString& high)
{
    if (band < eTempoLow || band > eTempoHigh)
        return;
    // "%f" writes six decimals, so the low bound of band 2 becomes "40.000000".
    low = LibraryMgrCategoriesPrinted("%f", kTempoBands[band - 1][0]);
    high = LibraryMgrCategoriesPrinted("%f", kTempoBands[band - 1][1]);
}

bool SLibraryMgr::GetDistinctIntensities(const std::list<long>& cueSet,
                                         std::vector<std::pair<SString, long>>& bands) const
{
    std::list<long> values;
    const bool found = m_Database.QueryIntensityForCues(values, cueSet) == SQLITE_OK;
    SIntensityConverter converter;
    for (long& value : values)
        converter(value);
    // The list is replaced even when the query failed, so the caller never keeps bands of an
    // earlier cue set; the return value tells the two cases apart.
    converter.GetIntensityValues(bands);
    return found;
}

bool SLibraryMgr::GetDistinctTempos(const std::list<long>& cueSet, std::vector<std::pair<SString, long>>& bands) const
{
    std::list<long> values;
    const bool found = m_Database.QueryTemposForCues(values, cueSet) == SQLITE_OK;
    // Handing over the manager's own pack spares GetTempoValues from fetching one for the text of
    // band 1.
    STempoConverter converter(&GetStringPak());
    for (long& value : values)
        converter(value);
    converter.GetTempoValues(bands);
    return found;
}

void SLibraryMgr::ConvertTempoValue(float tempo, SString& text)
{
    // One decimal is written and a trailing ".0" is then cut: 120 becomes "120.0" and then "120",
    // while 98.5 stays "98.5". Rounding comes first, so 119.96 also ends as "120".
    text = LibraryMgrCategoriesPrinted("%.1f", tempo);
    if (text.Length() >= 2 && text.GetCharAtIndex(text.Length() - 1) == u'0')
        text = text.Left(text.Length() - 2);
}

SString SLibraryMgr::TempoDisplayString(float tempo, float secondTempo, bool longForm)
{
    // Only the second tempo decides this, so a caller with a single tempo has to pass it twice;
    // 120 with 0 gives the not-applicable text.
    if (secondTempo < 0.1f)
        return longForm ? ModeText(u"No Specific Tempo", "MF_TEMPO_NOSPECIFIC")
                        : ModeText(u"n/a", "LIBMGR_NOT_APPLICABLE_ABBRV");
    // The absolute difference lets the two tempos come in either order; the text keeps the order
    // given.
    const float difference = std::fabs(tempo - secondTempo);
    // The short form shows ranges in whole numbers, so 120.2 and 120.4 would read "120 - 120" and
    // are shown as the first tempo alone. The long form keeps a decimal and so separates tempos
    // from a difference of 0.1: 120 and 120.5 give "120" in short form but a variable tempo in
    // long form.
    if (difference < (longForm ? 0.1f : 1.0f))
    {
        SString single;
        ConvertTempoValue(tempo, single);
        if (!longForm)
            return single;
        SString text;
        text.Format(ModeText(u"%s BPM", "MF_TEMPO_FORMAT"), single);
        return text;
    }
    // Each tempo is rounded to a whole number: 98.6 and 120.4 give "99 - 120".
    if (!longForm)
        return LibraryMgrCategoriesPrinted("%.0f - %.0f", tempo, secondTempo);
    SString first;
    SString second;
    ConvertTempoValue(tempo, first);
    ConvertTempoValue(secondTempo, second);
    SString text;
    text.Format(ModeText(u"Variable (%s - %s BPM)", "MF_TEMPO_MULTI_FORMAT"), first, second);
    return text;
}
