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
