#pragma once

#include <utility>
#include <vector>

/** One beat of a series: a time with a strength, rated against a tempo grid. */
struct SCueBeat
{
    float position = -1.0f; ///< position in beats from the series origin, written by the evaluation
    double time = 0.0;      ///< seconds
    unsigned char flags = 0;
    unsigned char onBar = 0; ///< written by the evaluation: the beat falls on a bar line
    long reserved = 0;
    float strength = 0.0f; ///< the beat's weight in the rating
    float weight = 0.0f;   ///< set by the producers, not used by the calculator
};

/** A series of beats in the order given (block order or marker order). */
using SCueBeatInfo = std::vector<SCueBeat>;

/** A histogram of distances in whole beats. */
struct SMode
{
    static constexpr long kBins = 300;

    long mode = 0;
    long second = 0;
    long counted = 0;
    long nonEmpty = 0;
    long bins[kBins] = {};

    /** Clears every field. */
    void InitMode();
    /** Finds the most frequent bin (the lowest among equals); 0 when nothing was counted. */
    long CalcMode();
};

/** Tempo candidates with their ratings, best first after a search. */
struct STempoRatings : std::vector<std::pair<float, float>>
{
    void Add(float tempo, float rating) { emplace_back(tempo, rating); }
};

/**
    Rates beat series against tempo grids: the most common distance between consecutive
    beats (a cue's meter) and the tempo that best explains a series.

    Users clear it with InitMode, set the origin and counters to 0, call SetBPM and set the
    bar length; value-initialising the object does all of that but the tempo.
*/
struct SBeatCalculator : SMode
{
    float tempo = 60.0f;
    long barLength = 8;
    double beatLength = 1.0;
    float tolerance = 0.1f;
    double origin = 0.0;
    long beatsEvaluated = 0;
    float errorSum = 0.0f;
    long misses = 0;
    float accentTotal = 0.0f;

    /** Sets the tempo (60 for a tempo of 0 or below), the beat length and the 0.1 s tolerance in beats. */
    void SetBPM(float bpm);
    /** Rates one beat against the grid and returns its grid index. */
    long EvaluateTime(SCueBeat& beat);
    /** Evaluates every beat at one tempo, after clearing the counters (the origin stays). */
    void AnalyzeSeriesAtSpecificBPM(SCueBeatInfo& beats, float bpm);
    /**
        Rates the tempos low, low + step, … up to high and returns the best one (0 when no
        rating exceeds 0); the ratings keep the ten best, highest first.
    */
    float AnalyzeSeriesForBpm(SCueBeatInfo& beats, STempoRatings& ratings, float low, float high, float step);
    /** The most common distance between consecutive beats in whole beats (0 for fewer than two beats). */
    long AnalyzeMeter(SCueBeatInfo& beats, float bpm);
};
