#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/SFileSpec.h"
#include "project/fcp/MAppleEventBridge.h"

/**
    One outgoing event and its reply, built step by step and sent through the installed
    MAppleEventBridge. The first step that fails records its error; every later step then does
    nothing and returns false, so a caller may run the steps in a row and look at the error once.
*/
class MAppleEvent
{
public:
    /** No event yet; the system's default time-out (-1). */
    MAppleEvent() = default;
    virtual ~MAppleEvent() = default;
    MAppleEvent(const MAppleEvent&) = delete;
    MAppleEvent& operator=(const MAppleEvent&) = delete;

    /** Starts the event of that id and class, addressed to the application signature. */
    bool Create(std::uint32_t eventID, std::uint32_t eventClass, std::uint32_t destSignature);
    /** Sends the event, waiting for the reply; false (and the error recorded) when it fails. */
    bool Send();
    /** Remembers the file and puts it as a file-reference parameter. A file reference names
        an existing local object: any other file records -43. */
    bool SetFile(const SFileSpec& file, std::uint32_t key);
    /** The send time-out in ticks (sixtieths of a second); -1 is the system's default. */
    void SetTimeout(long ticks) { m_lTimeoutTicks = ticks; }
    long GetTimeout() const { return m_lTimeoutTicks; }
    /** The file last given to SetFile. */
    const SFileSpec& GetFileUrl() const { return m_FileUrl; }
    void SetFileUrl(const SFileSpec& file) { m_FileUrl = file; }

    bool PutReal(std::uint32_t key, double value);
    bool PutText(std::uint32_t key, std::string utf8);

    /** The first error of any step; 0 while every step succeeded. */
    long GetErrStatus() const { return m_lErrStatus; }
    const MAppleEventMessage& GetEvent() const { return m_Event; }
    /** The reply of the last successful send; empty before. */
    const MAppleEventRecord& GetReply() const { return m_Reply; }

protected:
    /** Records the error when it is the first; returns false. */
    bool Fail(long error);
    /** A step may run: no error so far, and (with needsEvent) an event was created. */
    bool MayRun(bool needsEvent);

private:
    MAppleEventMessage m_Event;
    MAppleEventRecord m_Reply;
    SFileSpec m_FileUrl;
    long m_lErrStatus = 0;
    long m_lTimeoutTicks = -1;
    bool m_bCreated = false;
};
