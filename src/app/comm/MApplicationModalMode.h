#pragma once

/**
    The application's modal mode number: 0 none, 2 while a modal run that a host editor
    drives is in progress (a host's "HostCancel" then aborts it). Main thread.
*/
class MApplicationModalMode
{
public:
    static constexpr int kNone = 0;
    static constexpr int kHostRun = 2;

    static int Get();
    static void Set(int mode);

    /** Sets a mode for one scope (a host-driven modal run) and puts the earlier one back. */
    class Scoped
    {
    public:
        explicit Scoped(int mode) : m_Previous(Get()) { Set(mode); }
        ~Scoped() { Set(m_Previous); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        const int m_Previous;
    };

    /**
        Ends the innermost modal loop that is running, as closing its window would: the loop
        returns 0. False when no modal loop runs.
    */
    static bool AbortRunningModalLoop();
};
