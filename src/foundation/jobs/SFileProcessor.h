#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SProgressBoxBase;

/**
    A job that turns one file into another (deciphering, enciphering, downloading). It reports
    to an optional progress box, which the caller owns, and stops when the user cancels there.
    The caller runs Open, then Process, then Close.
*/
class SFileProcessor
{
public:
    SFileProcessor(const SFileSpec& source, const SFileSpec& destination)
        : m_source(source), m_destination(destination)
    {
    }
    SFileProcessor(const SFileProcessor&) = delete;
    SFileProcessor& operator=(const SFileProcessor&) = delete;
    virtual ~SFileProcessor() = default;

    /** Runs the job; true when it ran to its end. */
    virtual bool Process() = 0;
    /** A copy of the destination. */
    virtual SFileSpec GetDestination() const { return m_destination; }
    /** Prepares the job; false when it cannot run. */
    virtual bool Open() = 0;
    /** Releases what the job holds. */
    virtual void Close() = 0;

    /** Attaches a progress box; ignored once the job has started. */
    void SetShowProgress(SProgressBoxBase* progress);
    /** The task line the progress box shows. */
    void SetMessage(const SString& message) { m_message = message; }

protected:
    /** Begins the progress box for a total number of bytes; marks the job started. */
    void StartProgress(double total);
    /** Reports the bytes done; false when the user has cancelled. */
    bool UpdateProgress(double done);
    /** Finishes the progress box. */
    void StopProgress();

    SProgressBoxBase* m_progress = nullptr;
    bool m_started = false;
    SFileSpec m_source;
    SFileSpec m_destination;
    SString m_message;
};
