#pragma once
// Time-code text: what the user sees of a time, and the forgiving reading of what they type.

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/** The last part of a time-code text, after the minutes and whole seconds. */
enum eTimeParserConv
{
    eTimeParserConvNone = 0,            ///< nothing after the minutes
    eTimeParserConvSeconds = 1,         ///< ":%02.0f" seconds, rounded by the format
    eTimeParserConvTenths = 2,          ///< ":%04.1f"
    eTimeParserConvHundredths = 3,      ///< ":%05.2f"
    eTimeParserConvThousandths = 4,     ///< ":%06.3f"
    eTimeParserConvTenThousandths = 5,  ///< ":%07.4f"
    eTimeParserConvHundredThousandths = 6, ///< ":%08.5f"
    eTimeParserConvSamples = 7,         ///< ":%02d/%05d" seconds and samples at 44100 Hz
    eTimeParserConvActualFrameRate = 8, ///< whichever frame kind the process-wide rate selects
    eTimeParserConvFrames10 = 9,        ///< ":%02d:%02d" seconds and frames, 10 per second
    eTimeParserConvFrames12 = 10,
    eTimeParserConvFrames15 = 11,
    eTimeParserConvFrames20 = 12,
    eTimeParserConvFrames24 = 13,
    eTimeParserConvFrames25 = 14,
    eTimeParserConvFrames30 = 15,
    eTimeParserConvFrames50 = 16,
    eTimeParserConvFrames60 = 17
};

/** Whether a proper time text shows its hours. */
enum eFieldFormatType
{
    eFieldFormatWithHours = 0, ///< always show hours
    eFieldFormatAsNeeded = 1   ///< hours only for times of an hour or more
};

/**
    Splits a time into hours, minutes, seconds and a fraction, writes time-code text and reads
    it back. One frame rate is process-wide (the actual frame rate); conversion kind 8 resolves
    to it. Typed input is forgiving: ",", ".", ";" and ":" all separate fields, digits may run
    together in two-digit groups, and a leading "+" or "-" makes the entry relative.
*/
class STimeParser
{
public:
    /** The actual frame rate as a frame kind (9 to 17); 30 per second until set. */
    static eTimeParserConv s_eFrameRate;

    explicit STimeParser(const STime& time);

    /** Stores the time and splits it again. */
    void SetTime(const STime& time);
    /** Splits the stored time into hours, minutes, seconds and fraction. */
    void ParseTime();

    long GetHours() const { return m_lHours; }
    long GetMinutes() const { return m_lMinutes; }
    long GetSeconds() const { return m_lSeconds; }
    double GetFraction() const { return m_dFraction; }

    /** The fraction as frames of the kind (8 resolves to the actual rate; others count as 30/s). */
    long GetFrames(eTimeParserConv kind) const;

    /** Selects the actual frame rate: 10, 12, 15, 20, 23/24, 25, 30/31, 50, 60/61; others ignored. */
    static void SetActualFrameRate(long framesPerSecond);
    /** Frames per second of the actual rate (10 … 60), 0 when it holds no frame kind. */
    static long GetActualFrameRate();

    /**
        The time-code text of |time| ("--:--:--" for the no-time value -1 s). Hours show when
        asked or when the time is an hour or more; `negative` puts a "-" before the text.
    */
    static SString GetString(const STime& time, eTimeParserConv kind, bool withHours, bool negative);
    /** The last part of a text for `rem` seconds; the whole seconds written are taken off `rem`. */
    static SString FillLastPart(STime& rem, eTimeParserConv kind);
    /** Reads text in exactly the layout GetString writes. */
    static STime GetTime(const SString& text, eTimeParserConv kind, bool withHours);

    /** Whether typed text is acceptable: digits and delimiters, an optional sign, at most 4 fields. */
    static bool IsValidTimeString(const SString& text);
    /** The number of fields in typed text (runs of digits count in two-digit groups). */
    static long CountFields(const SString& text);
    /**
        Turns typed text into a time (relative to `current` after "+" or "-") and its proper
        text. False, with the outputs untouched, when the text is not valid. Either output may
        be null.
    */
    static bool GetProperTimeString(const SString& text, const STime& current, SString* outText, STime* outTime,
                                    eFieldFormatType format);
    /** Seconds one typed field stands for; fields count from the right: frames, seconds, minutes, hours. */
    static double TimeForField(const SString& fieldText, unsigned long field);

private:
    STime m_Time;
    long m_lHours = 0;
    long m_lMinutes = 0;
    long m_lSeconds = 0;
    double m_dFraction = 0;
};
