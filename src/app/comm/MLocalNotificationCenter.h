#pragma once

#include <functional>
#include <vector>

#include "app/comm/MNotification.h"

/**
    The program's own notification center: notices that one part of the program posts for any
    other part in the same process (never leaving it), by name, with an object text and user
    information. Observers are called at once, in the order they were added. Main thread.
*/
class MLocalNotificationCenter
{
public:
    /** One notice: its name, the object it concerns (may be empty) and its user information. */
    struct Notice
    {
        SString name;
        SString object;
        MUserInfo userInfo;
    };
    using Observer = std::function<void(const Notice&)>;

    /** The default center of the process. */
    static MLocalNotificationCenter& Default();

    /** Adds an observer of every notice (an empty name) or of one name; answers its token. */
    int AddObserver(const SString& name, Observer observer);
    void RemoveObserver(int token);

    void Post(const SString& name, const SString& object = SString(), const MUserInfo& info = {});

    /** In-process notices of the host links. */
    static constexpr const unichar* kPremiereUnavailable = u"PremiereUnavailable";
    static constexpr const unichar* kPluginStatusObject = u"PluginStatus";
    static constexpr const unichar* kPluginActivated = u"pluginActivatedNotificationName";
    static constexpr const unichar* kFinalCutProOptionsEnablingChange = u"finalCutProOptionsEnablingChange";

private:
    struct Entry
    {
        int token;
        SString name;
        Observer observer;
    };
    std::vector<Entry> m_Observers;
    int m_iNextToken = 1;
};
