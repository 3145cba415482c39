#pragma once

/**
    Turns taps on a button into a tempo: every fourth accepted interval announces the average
    of the last four. A pause of three seconds or more restarts the count; taps 0.1 s apart or
    closer are ignored.
*/
class STapTempo
{
public:
    /** Starts with the clock's current time as the last tap. */
    STapTempo();

    /** All four intervals and the mean := 60 / tempo; the count restarts. */
    void Init(float tempo);
    /** Records a tap; true when a new tempo is ready (see GetTempo). */
    bool Tap();
    /** The tempo of the mean interval, rounded to whole beats per minute. */
    long GetTempo() const;

    float GetMeanInterval() const { return m_Mean; }
    long GetCount() const { return m_Count; }

private:
    void Announce();

    double m_LastTap = 0.0;
    float m_Intervals[4] = {};
    float m_Mean = 0.0f;
    long m_Count = 0;
};
