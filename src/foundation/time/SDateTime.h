#pragma once
// A calendar date and time: seconds since 1 January 2001 00:00:00 GMT with a valid flag,
// with the two text forms of the library database and the forms the user sees. Calendar
// fields and arithmetic use the Gregorian calendar in the system time zone.

#include "foundation/text/SString.h"

/** The database's date text. */
inline constexpr unichar dbDateFormat[] = u"%Y-%m-%d";
/** The database's date-and-time text. */
inline constexpr unichar dbDateTimeFormat[] = u"%Y-%m-%d %H:%M:%S";

class SDateTimeBase
{
public:
    SDateTimeBase() = default;
    SDateTimeBase(const SDateTimeBase&) = default;
    SDateTimeBase& operator=(const SDateTimeBase&) = default;
    virtual ~SDateTimeBase() = default;

    virtual SString GetDateTimeString() const = 0;
    virtual SString GetDateString() const = 0;
    virtual double GetDateTimeNative() const = 0;
    virtual double GetDateTimeInSeconds() const = 0;
    virtual double GetDateTimeInDays() const = 0;
    virtual void SetDateTimeNative(double t) = 0;
    virtual void SetCurrentDateTime() = 0;
    virtual void SetCurrentDate() = 0;
    virtual void SetTime(short hour, short minute, short second) = 0;
    virtual void SetDate(short year, short month, short day) = 0;
    virtual void SetDateTime(short year, short month, short day, short hour, short minute, short second) = 0;
    virtual void SetDBDate(const SString& text) = 0;
    virtual void SetDBDateTime(const SString& text) = 0;
    virtual long GetYear() const = 0;
    virtual long GetMonth() const = 0;
    virtual long GetDay() const = 0;
    virtual long GetHour() const = 0;
    virtual long GetMinute() const = 0;
    virtual long GetSecond() const = 0;
    virtual long GetDayOfWeek() const = 0;
    virtual SString GetDBDate() const = 0;
    virtual SString GetDBDateTime() const = 0;
    virtual void AddDays(long n) = 0;
    virtual void AddWeek() = 0;
    virtual void AddMonth() = 0;
};

class SDateTime : public SDateTimeBase
{
public:
    /** Seconds from 1 January 1970 to 1 January 2001, both GMT. */
    static constexpr double kSecondsFrom1970 = 978307200.0;

    /** Invalid, time 0. */
    SDateTime() = default;
    /** Time t (seconds since 2001 GMT), valid unless t is 0. */
    explicit SDateTime(double t);

    bool IsValid() const noexcept { return m_bValid; }

    /** The user locale's long date with its medium time; empty when invalid. */
    SString GetDateTimeString() const override;
    /** The user locale's full date without time; empty when invalid. */
    SString GetDateString() const override;
    double GetDateTimeNative() const override { return m_dTime; }
    double GetDateTimeInSeconds() const override { return m_dTime; }
    double GetDateTimeInDays() const override { return m_dTime / 86400.0; }
    /** time = t; valid unless t is 0. */
    void SetDateTimeNative(double t) override;
    void SetCurrentDateTime() override;
    /** Today at 00:00:00 in the system time zone. */
    void SetCurrentDate() override;
    /** Keeps the stored day and sets the time of day; invalid units only clear the valid flag. */
    void SetTime(short hour, short minute, short second) override;
    /** The day at 00:00:00; invalid units only clear the valid flag. */
    void SetDate(short year, short month, short day) override;
    /**
        The local date and time; valid when month is 1-12, the day within the month, hour
        0-23, minute and second 0-59. Otherwise only the valid flag is cleared.
    */
    void SetDateTime(short year, short month, short day, short hour, short minute, short second) override;
    /** Parses "YYYY-MM-DD" (local); on failure time 0 and invalid. */
    void SetDBDate(const SString& text) override;
    /**
        Whether SetDBDate reads the text as a valid date, found without the calendar (which
        SetDBDate needs, and which only fails to open when the system's calendar data is
        missing). Equal texts that pass give equal times.
    */
    static bool IsDBDate(const SString& text);
    /** Parses "YYYY-MM-DD HH:MM:SS" (local); on failure time 0 and invalid. */
    void SetDBDateTime(const SString& text) override;
    long GetYear() const override;
    long GetMonth() const override;
    long GetDay() const override;
    long GetHour() const override;
    long GetMinute() const override;
    /** Seconds truncated. */
    long GetSecond() const override;
    /** 1 Monday to 7 Sunday. */
    long GetDayOfWeek() const override;
    /** The time as "YYYY-MM-DD" in the local time zone, whatever the valid flag. */
    SString GetDBDate() const override;
    /** The time as "YYYY-MM-DD HH:MM:SS" in the local time zone, whatever the valid flag. */
    SString GetDBDateTime() const override;
    /** Calendar days in the local time zone; nothing when invalid. */
    void AddDays(long n) override;
    void AddWeek() override;
    /** One calendar month (the day pinned to the month's last); nothing when invalid. */
    void AddMonth() override;

private:
    bool m_bValid = false;
    double m_dTime = 0.0;
};
