#pragma once

#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/comm/MHostNotificationDispatch.h"

/** Runs the message loop until the condition holds; false when it did not within 30 s. */
inline bool PumpUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/**
    A host-link side that writes each call it gets as "Adobe(<Path>)", "FCPX(<length>)" or
    "Cancel", and then runs what the test gave for it.
*/
struct RecordingHandler : MHostNotificationHandler
{
    std::vector<std::string> calls;
    std::function<void(const MNotification&)> onAdobe;

    void OnAdobeInit(const MNotification& notification) override
    {
        calls.push_back("Adobe(" + Utf8(notification.Get(u"Path")) + ")");
        if (onAdobe)
            onAdobe(notification);
    }
    void OnFCPXRequest(const MNotification& notification) override
    {
        calls.push_back("FCPX(" + Utf8(notification.Get(u"length")) + ")");
    }
    void OnHostCancel(const MNotification&) override { calls.push_back("Cancel"); }
};

/** A notification of the given name with one entry. */
inline MNotification Named(const char16_t* name, const char16_t* key = nullptr, const char16_t* value = nullptr)
{
    MNotification notification{SString(name), {}};
    if (key != nullptr)
        notification.userInfo[SString(key)] = SString(value);
    return notification;
}

#ifdef TW_HOST_CLIENT
/** What a host client run ended with. */
struct Finished
{
    int exitCode = -1;
    std::string output;
};

/** A running host client; the message loop runs while it works. */
class HostClient
{
public:
    explicit HostClient(const juce::StringArray& arguments)
    {
        juce::StringArray command{TW_HOST_CLIENT};
        command.addArray(arguments);
        m_Started = m_Process.start(command, juce::ChildProcess::wantStdOut);
    }

    /** A client still running (a wait that gave up) is not left behind. */
    ~HostClient()
    {
        if (m_Started && m_Process.isRunning())
            m_Process.kill();
    }
    HostClient(const HostClient&) = delete;
    HostClient& operator=(const HostClient&) = delete;

    bool Started() const { return m_Started; }

    /** Runs the message loop until the client has ended. */
    Finished Wait()
    {
        Finished finished;
        if (m_Started && PumpUntil([this] { return !m_Process.isRunning(); }))
        {
            finished.output = m_Process.readAllProcessOutput().toStdString();
            finished.exitCode = static_cast<int>(m_Process.getExitCode());
        }
        return finished;
    }

private:
    juce::ChildProcess m_Process;
    bool m_Started = false;
};
#endif
