#pragma once

#include <utility>
#include <vector>

#include "foundation/text/SString.h"

class SStringPak;

/**
 * Collects the intensity bands present among a set of values: call it on each intensity,
 * then read the marked bands. 1..429 mark band 1, 430..599 band 2, 600..674 band 3,
 * 675..749 band 4, 750 and above band 5; values of 0 or below mark nothing.
 */
class SIntensityConverter
{
public:
    void operator()(long& intensity);
    /** Replaces the list with (text, band) of each marked band, lowest band first. */
    void GetIntensityValues(std::vector<std::pair<SString, long>>& values) const;

private:
    /** Indexed by band; index 0 is never marked. */
    std::vector<bool> m_Bands = std::vector<bool>(6, false);
};

/**
 * Collects the tempo bands present among a set of whole-number tempos: 0..39 mark band 1,
 * 40..59 band 2, and so on up to 200 and above for band 12; negative tempos mark nothing.
 */
class STempoConverter
{
public:
    /**
        `texts` is the library manager's string pack, which holds the text of band 1
        ("TEXT_TEMPO_LOW"); without one the library manager's module pack is asked.
    */
    explicit STempoConverter(const SStringPak* texts = nullptr) : m_pTexts(texts) {}

    void operator()(long& tempo);
    /** Replaces the list with (text, band) of each marked band, lowest band first. */
    void GetTempoValues(std::vector<std::pair<SString, long>>& values) const;

private:
    const SStringPak* m_pTexts;
    /** Indexed by band; index 0 is never marked. */
    std::vector<bool> m_Bands = std::vector<bool>(13, false);
};
