/*
 * Marks which intensity and tempo bands occur among the values fed in, then lists each marked band
 * once with its display text. The call operators only set flags, so the order and number of values
 * do not matter, and the list comes out in band order. Marks are not cleared by reading, so a new
 * set of values needs a new converter.
 */
#include "library/search/SCategoryConverters.h"

#include <memory>

#include "foundation/text/SText.h"
#include "library/search/SLibrarySearch.h"

namespace {

/** The lowest whole-number tempo of the bands 2 to 12. */
constexpr long kTempoBandFloors[] = {40, 60, 80, 100, 110, 120, 130, 140, 160, 180, 200};

// Takes bands 2 to 12 only: band 7 reads index 5, s_sTempo90s. The order of the array decides the
// text, not the numbers in the member names.
const SString& TempoText(long band)
{
    static const SString* const texts[] = {
        &SLibrarySearch::s_sTempo40s,  &SLibrarySearch::s_sTempo50s,  &SLibrarySearch::s_sTempo60s,
        &SLibrarySearch::s_sTempo70s,  &SLibrarySearch::s_sTempo80s,  &SLibrarySearch::s_sTempo90s,
        &SLibrarySearch::s_sTempo100s, &SLibrarySearch::s_sTempo110s, &SLibrarySearch::s_sTempo120s,
        &SLibrarySearch::s_sTempo130s, &SLibrarySearch::s_sTempoHigh};
    return *texts[band - 2];
}

// Takes bands 1 to 5; band 1 reads index 0.
const SString& IntensityText(long band)
{
    static const SString* const texts[] = {&SLibrarySearch::s_sIntensityCalm, &SLibrarySearch::s_sIntensityModerate,
                                           &SLibrarySearch::s_sIntensityEnergetic,
                                           &SLibrarySearch::s_sIntensityVeryEnergetic,
                                           &SLibrarySearch::s_sIntensityIntense};
    return *texts[band - 1];
}

} // namespace

void SIntensityConverter::operator()(long& intensity)
{
    if (intensity <= 0)
        return;
    // Above 1000 still counts as the top band here: the list shows what the cues hold.
    long band = 5;
    if (intensity <= 429)
        band = 1;
    else if (intensity <= 599)
        band = 2;
    else if (intensity <= 674)
        band = 3;
    else if (intensity <= 749)
        band = 4;
    m_Bands[static_cast<size_t>(band)] = true;
}

void SIntensityConverter::GetIntensityValues(std::vector<std::pair<SString, long>>& values) const
{
    values.clear();
    // Starts at 1 because IntensityText has no entry for band 0 and would read before its array.
    for (long band = 1; band < static_cast<long>(m_Bands.size()); ++band)
        if (m_Bands[static_cast<size_t>(band)])
            values.emplace_back(IntensityText(band), band);
}

void STempoConverter::operator()(long& tempo)
{
    // Without this test a negative tempo would reach no floor and be marked as band 1.
    if (tempo < 0)
        return;
    // The band is 1 plus the number of floors reached: 125 reaches 40, 60, 80, 100, 110 and 120,
    // which gives band 7.
    long band = 1;
    for (const long floor : kTempoBandFloors)
        if (tempo >= floor)
            ++band;
    m_Bands[static_cast<size_t>(band)] = true;
}

void STempoConverter::GetTempoValues(std::vector<std::pair<SString, long>>& values) const
{
    values.clear();
    for (long band = 1; band < static_cast<long>(m_Bands.size()); ++band)
    {
        if (!m_Bands[static_cast<size_t>(band)])
            continue;
        // Band 1 has no entry in TempoText, where it would give index -1, so its text comes from a
        // string pack.
        if (band == 1)
        {
            // The library manager's texts; a pack of its module, fetched each time, when none
            // was given (the string database may have been opened again since the last list).
            if (m_pTexts != nullptr)
            {
                values.emplace_back(m_pTexts->GetString("TEXT_TEMPO_LOW"), band);
            }
            else
            {
                const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak("SLibraryMgr.cpp");
                values.emplace_back(pak->GetString("TEXT_TEMPO_LOW"), band);
            }
        }
        else
        {
            values.emplace_back(TempoText(band), band);
        }
    }
}
