/*
 * Rates beats against a tempo grid and counts the distances between them. SetBPM fixes the beat
 * length and tolerance, with which EvaluateTime adds a beat either to the accents or to the
 * misses. The tempo scan repeats this for each tempo and turns the totals into a rating, while the
 * meter analysis fills the histogram and takes its mode. Both share the same members, so one run
 * overwrites the tempo of the other.
 */
#include "assembly/kelo/SBeatCalculator.h"

#include <algorithm>
#include <cmath>

void SMode::InitMode()
{
    mode = 0;
    second = 0;
    counted = 0;
    nonEmpty = 0;
    std::fill(std::begin(bins), std::end(bins), 0L);
}

long SMode::CalcMode()
{
    mode = 0;
    second = 0;
    for (long i = 0; i < kBins; ++i)
    {
        if (bins[i] > bins[mode])
        {
            second = mode;
            mode = i;
        }
        else if (bins[i] > bins[second])
        {
            second = i;
        }
        if (bins[i] != 0)
            ++nonEmpty;
    }
    return mode;
}

void SBeatCalculator::SetBPM(float bpm)
{
    tempo = bpm <= 0.0f ? 60.0f : bpm;
    beatLength = 60.0 / tempo;
    // At 120 BPM a beat lasts 0.5 s, so 0.1 s becomes a tolerance of 0.2 beats.
    tolerance = static_cast<float>(0.1 / beatLength);
}

long SBeatCalculator::EvaluateTime(SCueBeat& beat)
{
    ++beatsEvaluated;
    const float c = static_cast<float>((beat.time - origin) / beatLength);
    // Adding the tolerance before truncating lets a slightly early beat reach its grid line: with
    // a tolerance of 0.1, position 3.95 gives 4 and a distance of 0.05, while 3.5 stays at 3 and
    // counts as a miss.
    const long n = static_cast<long>(c + tolerance);
    const float e = std::fabs(c - static_cast<float>(n));
    // A bar length of 0 or below would divide by zero; such a grid has no bar lines.
    const bool onBar = barLength > 0 && n % barLength == 0;
    if (e < tolerance)
    {
        accentTotal += 0.5f * beat.strength;
        if (onBar)
            accentTotal += 1.5f * beat.strength;
    }
    else
    {
        ++misses;
        errorSum += e;
    }
    beat.position = c;
    beat.onBar = onBar ? 1 : 0;
    return n;
}

void SBeatCalculator::AnalyzeSeriesAtSpecificBPM(SCueBeatInfo& beats, float bpm)
{
    SetBPM(bpm);
    errorSum = 0.0f;
    beatsEvaluated = 0;
    accentTotal = 0.0f;
    misses = 0;
    for (SCueBeat& beat : beats)
        EvaluateTime(beat);
}

float SBeatCalculator::AnalyzeSeriesForBpm(SCueBeatInfo& beats, STempoRatings& ratings, float low, float high,
                                           float step)
{
    if (origin <= 0.0 && !beats.empty())
        origin = beats.front().time;

    float best = 0.0f;
    float result = 0.0f;
    for (float t = low; t <= high; t += step)
    {
        AnalyzeSeriesAtSpecificBPM(beats, t);
        const float meanError = misses == 0 ? 0.0f : errorSum / static_cast<float>(misses);
        const float rating = 1.0f - meanError + accentTotal;
        ratings.Add(t, rating);
        // The strict comparison keeps the earlier tempo of the scan when two ratings are equal.
        if (rating > best)
        {
            best = rating;
            result = t;
        }
        // A step that does not advance the tempo would never end the scan.
        if (!(t + step > t))
            break;
    }

    std::stable_sort(ratings.begin(), ratings.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ratings.size() > 10)
        ratings.resize(10);
    return result;
}

long SBeatCalculator::AnalyzeMeter(SCueBeatInfo& beats, float bpm)
{
    InitMode();
    SetBPM(bpm);
    origin = 0.0;
    for (size_t i = 0; i + 1 < beats.size(); ++i)
    {
        const float d = static_cast<float>((beats[i + 1].time - beats[i].time) / beatLength);
        long k = static_cast<long>(d + 0.25f);
        // A distance of 3.8 beats goes to bin 4, but 4.5 is too far from 4 and is counted in bin
        // 0.
        if (!(std::fabs(d - static_cast<float>(k)) < 0.25f))
            k = 0;
        if (k >= 0 && k < kBins)
        {
            ++bins[k];
            ++counted;
        }
    }
    return CalcMode();
}
