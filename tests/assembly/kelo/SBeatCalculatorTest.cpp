/*
 * Checks beat analysis on hand-made beat lists: the meter from the gaps between beats, the rating
 * of single beats against a tempo grid, and the search for the tempo that fits best. Rating and
 * search work on state kept in the calculator, so those tests call InitMode before the first beat
 * goes in.
 */
#include <gtest/gtest.h>

#include "assembly/kelo/SBeatCalculator.h"

namespace
{
SCueBeatInfo BeatsAt(std::initializer_list<double> times, float strength = 1.0f)
{
    SCueBeatInfo beats;
    for (double t : times)
    {
        SCueBeat beat;
        beat.time = t;
        beat.strength = strength;
        beats.push_back(beat);
    }
    return beats;
}
} // namespace

TEST(SBeatCalculator, MeterIsTheMostCommonWholeBeatDistance)
{
    struct Case
    {
        const char* what;
        std::initializer_list<double> times;
        float tempo;
        long meter;
    };
    // A distance in beats is seconds times tempo / 60: 4.0 s at 120 BPM is 8, 3.85 s is 7.7. In
    // the tie, gaps of 2 s and 4 s give 4 and 8 once each, and 4 wins.
    const Case cases[] = {
        {"starts 8 beats apart at 120 BPM", {0.0, 4.0, 8.0, 12.0}, 120.0f, 8},
        {"7.7 beats is not near a whole beat and counts as 0", {0.0, 3.85, 7.7, 11.55}, 120.0f, 0},
        {"7.8 beats rounds to 8", {0.0, 3.9, 7.8}, 120.0f, 8},
        {"ties go to the shorter distance", {0.0, 2.0, 6.0}, 120.0f, 4},
        {"fewer than two beats count nothing", {1.0}, 120.0f, 0},
        {"a tempo of 0 is taken as 60 BPM", {0.0, 4.0, 8.0}, 0.0f, 4},
        {"a negative tempo is taken as 60 BPM", {0.0, 4.0, 8.0}, -5.0f, 4},
    };
    for (const Case& c : cases)
    {
        SBeatCalculator calculator;
        SCueBeatInfo beats = BeatsAt(c.times);
        EXPECT_EQ(calculator.AnalyzeMeter(beats, c.tempo), c.meter) << c.what;
    }
}

TEST(SBeatCalculator, EvaluationRatesHitsAndBarBeats)
{
    SBeatCalculator calculator;
    calculator.InitMode();
    calculator.SetBPM(120.0f);
    calculator.barLength = 8;

    SCueBeat onBar;
    onBar.time = 8.0; // grid index 16, on a bar of 8
    onBar.strength = 1.0f;
    // Index 16 is a multiple of barLength, so the strength counts double and 1.0 adds 2.0. Index 3
    // below is off the bar, where a strength of 0.8 adds only 0.4.
    EXPECT_EQ(calculator.EvaluateTime(onBar), 16);
    EXPECT_FLOAT_EQ(calculator.accentTotal, 2.0f);
    EXPECT_EQ(onBar.onBar, 1);
    EXPECT_FLOAT_EQ(onBar.position, 16.0f);

    SCueBeat offBar;
    offBar.time = 1.5; // grid index 3
    offBar.strength = 0.8f;
    EXPECT_EQ(calculator.EvaluateTime(offBar), 3);
    EXPECT_FLOAT_EQ(calculator.accentTotal, 2.4f);
    EXPECT_EQ(offBar.onBar, 0);

    SCueBeat miss;
    miss.time = 1.25; // half way between two beats
    miss.strength = 1.0f;
    // 1.25 s is 2.5 beats, hence the error of 0.5. A miss still raises beatsEvaluated.
    calculator.EvaluateTime(miss);
    EXPECT_EQ(calculator.misses, 1);
    EXPECT_NEAR(calculator.errorSum, 0.5f, 1e-6);
    EXPECT_EQ(calculator.beatsEvaluated, 3);
}

TEST(SBeatCalculator, TempoSearchFindsTheGridAndKeepsTheTenBest)
{
    SBeatCalculator calculator;
    calculator.InitMode();
    calculator.barLength = 8;
    // A beat every half second for twenty seconds: only 120 BPM keeps every beat on the grid.
    SCueBeatInfo beats;
    for (int k = 0; k <= 40; ++k)
        beats.push_back(BeatsAt({1.0 + 0.5 * k}).front());
    STempoRatings ratings;
    // At 119 BPM the last beat, 20 s after the first, would fall at 39.67 beats. The range holds
    // 31 tempos, of which ten are kept.
    const float best = calculator.AnalyzeSeriesForBpm(beats, ratings, 100.0f, 130.0f, 1.0f);
    EXPECT_FLOAT_EQ(best, 120.0f);
    EXPECT_DOUBLE_EQ(calculator.origin, 1.0);
    ASSERT_EQ(ratings.size(), 10u);
    EXPECT_FLOAT_EQ(ratings.front().first, 120.0f);
    for (size_t i = 1; i < ratings.size(); ++i)
        EXPECT_GE(ratings[i - 1].second, ratings[i].second);

    STempoRatings few;
    // The first search moved origin to the first beat, so it is set back. Both ends of the range
    // are tried: 118, 119, 120 and 121 make four ratings.
    calculator.origin = 0.0;
    calculator.AnalyzeSeriesForBpm(beats, few, 118.0f, 121.0f, 1.0f);
    ASSERT_EQ(few.size(), 4u);
    EXPECT_FLOAT_EQ(few.front().first, 120.0f);
}

TEST(SBeatCalculator, TempoSearchWithAStepThatDoesNotAdvanceEnds)
{
    SBeatCalculator calculator;
    calculator.InitMode();
    SCueBeatInfo beats = BeatsAt({0.5, 1.0});
    STempoRatings ratings;
    calculator.AnalyzeSeriesForBpm(beats, ratings, 120.0f, 130.0f, 0.0f);
    EXPECT_EQ(ratings.size(), 1u);
}
