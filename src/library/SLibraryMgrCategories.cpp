// The intensity and tempo bands of cues and the tempo texts shown for them.
#include "library/SLibraryMgr.h"

#include <cmath>
#include <cstdio>

#include "foundation/SAppInfo.h"
#include "foundation/SText.h"

namespace {

/** The upper bounds of the twelve tempo bands. */
constexpr float kTempoBandTops[] = {39.999f, 59.999f, 79.999f, 99.999f, 109.999f, 119.999f,
                                    129.999f, 139.999f, 159.999f, 179.999f, 199.999f, 300.0f};

// Indexed by intensity ID minus one, so the order must follow the IDs from calm to intense.
const char16_t* const kIntensityTexts[] = {u"+", u"++", u"+++", u"++++", u"+++++"};

/** The application mode whose texts come from the string database. */
constexpr long kLocalisedTempoTextMode = 4;

SString Printed(const char* format, double a, double b = 0)
{
    char buffer[64];
    // A format with one placeholder ignores b, and output past 63 characters is cut.
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return FromUtf8(buffer);
}

const SStringPak& CategoriesPak()
{
    // Fetched on the first call and kept, so the returned reference stays valid between calls.
    static const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return *pak;
}

/** The built-in text, or in the localised mode the string database's text of the key. */
SString ModeText(const char16_t* builtIn, const char* key)
{
    if (SAppInfo::Get()->GetAppMode() == kLocalisedTempoTextMode)
        return CategoriesPak().GetString(key);
    return SString(builtIn);
}

} // namespace

long SLibraryMgr::IntensityToIntensityID(long intensity)
{
    // Rejecting out-of-range values here lets each later test check only its upper bound: 429 is
    // calm, 430 moderate.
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

SString SLibraryMgr::IntensityToString(long intensity)
{
    const long band = IntensityToIntensityID(intensity);
    // The none ID has no entry in the array, so it becomes an empty string before the lookup.
    return band == eIntensityNone ? SString() : SString(kIntensityTexts[band - 1]);
}

long SLibraryMgr::TempoToTempoID(float tempo)
{
    // The first top not below the tempo wins, so the tops must ascend: 120 exceeds 119.999 but not
    // 129.999, giving band 7. Tempos above 300 match no band.
    for (long band = 0; band < 12; ++band)
        if (tempo <= kTempoBandTops[band])
            return band + 1;
    return 0;
}

void SLibraryMgr::ConvertTempoValue(float tempo, SString& text)
{
    text = Printed("%.1f", tempo);
    // Rounding comes before the cut, so 99.96 prints as "100.0" and becomes "100", while 120.5
    // keeps its decimal.
    if (text.Length() >= 2 && text.GetCharAtIndex(text.Length() - 1) == u'0')
        text = text.Left(text.Length() - 2);
}

SString SLibraryMgr::TempoDisplayString(float tempo, float secondTempo, bool longForm)
{
    // The second tempo alone decides that there is no tempo to show; the first is not looked at.
    if (secondTempo < 0.1f)
        return longForm ? ModeText(u"No Specific Tempo", "MF_TEMPO_NOSPECIFIC")
                        : ModeText(u"n/a", "LIBMGR_NOT_APPLICABLE_ABBRV");
    const float difference = std::fabs(tempo - secondTempo);
    // The short form tolerates a wider gap: 120 and 120.6 show as "120", while the built-in long
    // form gives "Variable (120 - 120.6 BPM)".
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
    if (!longForm)
        return Printed("%.0f - %.0f", tempo, secondTempo);
    SString first;
    SString second;
    ConvertTempoValue(tempo, first);
    ConvertTempoValue(secondTempo, second);
    SString text;
    text.Format(ModeText(u"Variable (%s - %s BPM)", "MF_TEMPO_MULTI_FORMAT"), first, second);
    return text;
}
